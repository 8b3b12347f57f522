#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/png_read.h"
#include "support/run_program.h"

namespace {

using scenario::Folder;

// Picture n is filled with n, its last column with 60 + n, so every placement can be told.
std::string synthetic_cube(int pictures) {
    std::string file;
    for (int n = 1; n <= pictures; ++n)
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) file += static_cast<char>(x == 49 ? 60 + n : n);
    return file;
}

Shot frame(const Folder& f, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "shots/frame-%06d.png", n);
    Shot s;
    EXPECT_TRUE(read_png((f / name).string(), s)) << name;
    return s;
}

// The value drawn in each column of row 100 (all rows of a face are alike).
std::string columns(const Shot& s, int from, int to) {
    std::string out;
    for (int x = from; x <= to; ++x) out += std::to_string(s.at(x, 100)) + (x < to ? " " : "");
    return out;
}

std::string repeat(const std::string& v, int n, const std::string& last) {
    std::string out;
    for (int i = 0; i < n; ++i) out += v + " ";
    return out + last;
}

TEST(Intro, TurnsFivePicturesInThreeHundredSixtyFiveFrames) {
    Folder f("intro");
    f.write("cube.raw", synthetic_cube(6));
    const auto r = scenario::run(f, "zrvintro", {"--headless", "--shots", (f / "shots").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    int frames = 0;
    for (const auto& e : std::filesystem::directory_iterator(f / "shots")) frames += e.path().extension() == ".png";
    EXPECT_EQ(frames, 365);

    // At rest, picture 1 unscaled.
    const Shot first = frame(f, 1);
    ASSERT_TRUE(first.indexed);
    EXPECT_EQ(first.palette[0], (std::array<uint8_t, 3>{158, 121, 198}));  // (39,30,49) in 8 bits
    EXPECT_EQ(columns(first, 134, 185), "0 " + repeat("1", 49, "61") + " 0");
    // degs 0: face 1 collapses into column 185, its last column on top.
    EXPECT_EQ(columns(frame(f, 2), 134, 186), "0 " + repeat("1", 49, "61") + " 62 0");
    // degs 45: face 0 over 135..169, face 1 over 170..205.
    EXPECT_EQ(columns(frame(f, 47), 134, 206), "0 " + repeat("1", 34, "61") + " " + repeat("2", 35, "62") + " 0");
    // degs 90: face 1 alone, placed exactly as the first picture was.
    EXPECT_EQ(columns(frame(f, 92), 134, 185), "0 " + repeat("2", 49, "62") + " 0");
    // Each turn brings the next pair: turn 2 starts with picture 2 and ends with picture 3.
    EXPECT_EQ(columns(frame(f, 93), 134, 186), "0 " + repeat("2", 49, "62") + " 63 0");
    EXPECT_EQ(columns(frame(f, 365), 134, 185), "0 " + repeat("5", 49, "65") + " 0");

    // Every frame touches only rows 75..124 and columns 135..205.
    for (int n : {1, 2, 30, 47, 60, 92, 200, 365}) {
        const Shot s = frame(f, n);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (s.at(x, y) != 0) {
                    ASSERT_TRUE(y >= 75 && y <= 124 && x >= 135 && x <= 205) << "frame " << n << " at " << x << "," << y;
                }
    }
    EXPECT_EQ(r.out, "");  // it ends in text mode with nothing on the screen
}

TEST(Intro, RunsItsFullCourseWithoutItsPictures) {
    Folder f("intro-bare", false);
    const auto r = scenario::run(f, "zrvintro", {"--headless", "--shots", (f / "shots").string(), "--shot-at", "#365"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(f / "shots/frame-000365.png"));
    EXPECT_FALSE(std::filesystem::exists(f / "shots/frame-000001.png"));
}

}  // namespace
