// The BIOS's 8x8 glyphs: what the teletype draws in mode 13h and text mode shows doubled.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <set>

#include "pc/machine.h"

namespace {

std::array<uint8_t, 8> glyph(int c) {
    const uint8_t* g = pc::glyph8x8(static_cast<uint8_t>(c));
    std::array<uint8_t, 8> rows{};
    for (int r = 0; r < 8; ++r) rows[r] = g[r];
    return rows;
}

bool blank(const std::array<uint8_t, 8>& g) {
    for (uint8_t row : g)
        if (row) return false;
    return true;
}

TEST(Font, EveryPrintableCharacterButTheSpaceHasPixels) {
    EXPECT_TRUE(blank(glyph(' ')));
    for (int c = '!'; c <= '~'; ++c) EXPECT_FALSE(blank(glyph(c))) << "character " << c;
}

TEST(Font, CharactersOutsidePrintableAsciiAreBlank) {
    for (int c : {0, 1, 7, 10, 13, 27, 31, 127, 128, 176, 219, 255})
        EXPECT_TRUE(blank(glyph(c))) << "character " << c;
}

TEST(Font, DistinctCharactersLookDistinct) {
    std::set<std::array<uint8_t, 8>> seen;
    for (int c = ' '; c <= '~'; ++c) EXPECT_TRUE(seen.insert(glyph(c)).second) << "character " << c;
}

TEST(Font, TheRightmostColumnIsTheGapBetweenCharacters) {
    for (int c = ' '; c <= '~'; ++c)
        for (int r = 0; r < 8; ++r) EXPECT_EQ(glyph(c)[r] & 0x01, 0) << "character " << c << " row " << r;
}

TEST(Font, DigitsStandOnTheLineWithoutDescenders) {
    // The win counts on the title screen sit in one row of 8x8 cells over the picture.
    for (int c = '0'; c <= '9'; ++c) {
        const auto g = glyph(c);
        EXPECT_EQ(g[7], 0) << "digit " << char(c);
        EXPECT_NE(g[0], 0) << "digit " << char(c);
        EXPECT_NE(g[6], 0) << "digit " << char(c);
    }
}

TEST(Font, BitSevenIsTheLeftmostPixel) {
    // 'L' has its stem on the left and its foot along the bottom.
    const auto g = glyph('L');
    for (int r = 0; r < 7; ++r) EXPECT_TRUE(g[r] & 0x80) << "row " << r;
    EXPECT_EQ(g[0] & 0x0F, 0);
    EXPECT_GT(std::popcount(g[6]), 4);
}

}  // namespace
