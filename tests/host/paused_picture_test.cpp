#include "host/paused_picture.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/host_link.h"

namespace host {
namespace {

// Whether (x, y) is a lit dot of "Paused" drawn at `scale` from (left, top).
bool in_letters(int x, int y, int left, int top, int scale) {
    const std::string word = "Paused";
    const int gx = (x - left) / scale, gy = (y - top) / scale;
    if (x < left || y < top || gy >= 8 || gx >= 8 * static_cast<int>(word.size())) return false;
    return (pc::glyph8x8(static_cast<uint8_t>(word[static_cast<std::size_t>(gx / 8)]))[gy] & (0x80 >> (gx % 8))) != 0;
}

// The picture at half its brightness, the word in white in the middle at twice the screen's own
// letter size, with a black shadow; in mode 13h and in text mode alike.
TEST(PausedPicture, TheScreenDimmedWithTheWordOverIt) {
    const struct {
        int width, height, scale;
    } cases[] = {{320, 200, 2}, {640, 400, 4}};
    for (const auto& c : cases) {
        PixelFrame frame{c.width, c.height, std::vector<uint32_t>(static_cast<std::size_t>(c.width * c.height), 0xFFC0A081u)};
        draw_paused(frame);
        const int left = (c.width - 48 * c.scale) / 2, top = (c.height - 8 * c.scale) / 2;
        int white = 0, shadow = 0, letters = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint32_t p = frame.argb[static_cast<std::size_t>(y * c.width + x)];
                const bool lit = in_letters(x, y, left, top, c.scale);
                letters += lit;
                white += p == 0xFFFFFFFFu;
                shadow += p == 0xFF000000u;
                if (lit) {
                    EXPECT_EQ(p, 0xFFFFFFFFu) << x << "," << y;
                } else if (!in_letters(x - c.scale / 2, y - c.scale / 2, left, top, c.scale)) {
                    ASSERT_EQ(p, 0xFF605040u) << c.width << ": " << x << "," << y;
                }
            }
        EXPECT_EQ(white, letters);
        EXPECT_GT(letters, 100);
        EXPECT_GT(shadow, 0);
    }
}

}  // namespace
}  // namespace host
