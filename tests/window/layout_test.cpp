#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/window/layout.h"

namespace {

using host::Area;
using host::picture_area;

TEST(PictureArea, LargestWholeMultipleCentredElseLargestFourByThree) {
    struct Case {
        int width, height;
        Area expected;
    };
    const Case cases[] = {
        {320, 240, {0, 0, 320, 240}},
        {960, 720, {0, 0, 960, 720}},
        {1000, 720, {20, 0, 960, 720}},       // wider: black left and right
        {960, 1000, {0, 140, 960, 720}},      // taller: black above and below
        {1279, 959, {159, 119, 960, 720}},    // one pixel short of 4x; odd margins round down
        {1920, 1080, {320, 60, 1280, 960}},   // a full-HD desktop in full screen
        {639, 2000, {159, 880, 320, 240}},
        {300, 400, {0, 87, 300, 225}},        // less than 1x: the largest 4:3 rectangle
        {300, 100, {83, 0, 133, 100}},
        {4, 3, {0, 0, 4, 3}},
        {0, 500, {0, 0, 0, 0}},
        {500, -1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Area a = picture_area(c.width, c.height);
        EXPECT_EQ(a, c.expected) << c.width << "x" << c.height << " gave " << a.x << "," << a.y << " " << a.w << "x" << a.h;
    }
}

TEST(DefaultScale, LargestThatFitsTheDesktopAtMostThree) {
    EXPECT_EQ(host::default_scale(1280, 1024), 3);
    EXPECT_EQ(host::default_scale(3840, 2160), 3);
    EXPECT_EQ(host::default_scale(1366, 700), 2);
    EXPECT_EQ(host::default_scale(800, 600), 2);
    EXPECT_EQ(host::default_scale(640, 479), 1);
    EXPECT_EQ(host::default_scale(200, 100), 1);  // never smaller than the picture itself
}

// A source whose every pixel says where it came from.
std::vector<uint32_t> numbered(int width, int height) {
    std::vector<uint32_t> v(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) v[y * width + x] = static_cast<uint32_t>(y << 16 | x);
    return v;
}

TEST(Scaler, ThreeTimesMode13hIsThreeColumnsAndThreeOrFourRowsAPixel) {
    const std::vector<uint32_t> source = numbered(320, 200);
    const int pitch = 970;  // wider than the area: the scaler must not touch the rest
    std::vector<uint32_t> target(static_cast<std::size_t>(pitch) * 720, 0xDEADBEEF);
    host::Scaler scaler;
    scaler.prepare(320, 200, 960, 720);
    scaler.scale(source.data(), target.data(), pitch);
    std::vector<int> row_height(200, 0);
    for (int y = 0; y < 720; ++y) {
        const uint32_t first = target[y * pitch];
        const int sy = static_cast<int>(first >> 16);
        ASSERT_EQ(sy, (2 * y + 1) * 200 / 1440) << y;
        ++row_height[sy];
        for (int x = 0; x < 960; ++x) ASSERT_EQ(target[y * pitch + x], static_cast<uint32_t>(sy << 16 | x / 3)) << x << "," << y;
        for (int x = 960; x < pitch; ++x) ASSERT_EQ(target[y * pitch + x], 0xDEADBEEF);
    }
    // 720 / 200 = 3.6: every source row shows, none more than once too often
    for (int sy = 0; sy < 200; ++sy) EXPECT_TRUE(row_height[sy] == 3 || row_height[sy] == 4) << sy;
}

TEST(Scaler, ShrinksWhenTheWindowIsSmallerThanThePicture) {
    const std::vector<uint32_t> source = numbered(640, 400);
    std::vector<uint32_t> target(320 * 240, 0);
    host::Scaler scaler;
    scaler.prepare(640, 400, 320, 240);
    scaler.scale(source.data(), target.data(), 320);
    EXPECT_EQ(target[0], source[0 * 640 + 1]);
    EXPECT_EQ(target[239 * 320 + 319], source[(479 * 400 / 480) * 640 + 639]);
    // and it follows a new size
    scaler.prepare(640, 400, 640, 400);
    std::vector<uint32_t> same(640 * 400, 0);
    scaler.scale(source.data(), same.data(), 640);
    EXPECT_EQ(same, source);
}

}  // namespace
