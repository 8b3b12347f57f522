/*
 * Checks the emulated display through its ports, BIOS calls and video memory, reading the result
 * back with pc::screen. A test powers a machine first, then sets a mode if it needs one, since the
 * palette, picture, text and cursor belong to the machine that all the pc calls share. Colours are
 * tested as exact DAC values, text as rows of characters, and mode 13h output as lit pixels inside
 * one cell.
 */
#include <gtest/gtest.h>

#include "pc/machine.h"
#include "pc/pc.h"
#include "support/null_host.h"

namespace {

struct PaletteCase {
    int index;
    pc::RGB rgb;
};

TEST(DefaultPalette, MatchesTheVgaBiosPalette) {
    // Components run from 0 to 63, as the VGA DAC holds six bits of each. Entry 6 is brown, with
    // green at 21 where the other components of the low colours are 0 or 42.
    const PaletteCase cases[] = {
        {0, {0, 0, 0}},      {1, {0, 0, 42}},     {6, {42, 21, 0}},   {7, {42, 42, 42}},
        {8, {21, 21, 21}},   {14, {63, 63, 21}},  {15, {63, 63, 63}}, {16, {0, 0, 0}},
        {23, {24, 24, 24}},  {31, {63, 63, 63}},  {32, {0, 0, 63}},   {36, {63, 0, 63}},
        {40, {63, 0, 0}},    {44, {63, 63, 0}},   {48, {0, 63, 0}},   {52, {0, 63, 63}},
        {55, {0, 16, 63}},   {56, {31, 31, 63}},  {104, {0, 0, 28}},  {247, {11, 12, 16}},
        {248, {0, 0, 0}},    {255, {0, 0, 0}},
        // The three a full status bar shows in a match.
        {175, {20, 22, 28}}, {185, {16, 4, 0}},   {195, {0, 16, 12}},
    };
    PoweredMachine m;
    pc::bios_set_mode(pc::mode_13h);
    for (const auto& c : cases) {
        const pc::RGB got = pc::screen().dac[c.index];
        EXPECT_EQ(got, c.rgb) << "entry " << c.index << " is (" << int(got.red) << "," << int(got.green)
                              << "," << int(got.blue) << ")";
    }
}

TEST(ModeSet, ClearsTheScreenReloadsThePaletteAndHomesTheCursor) {
    PoweredMachine m;
    pc::bios_set_mode(pc::mode_13h);
    const uint8_t picture[3] = {9, 9, 9};
    pc::video_copy(100, picture, 3);
    // Only one of the three components is sent, so the mode set arrives with entry 175 half
    // written and must still bring back all of 20, 22, 28.
    pc::outp(0x3C8, 175);
    pc::outp(0x3C9, 1);
    pc::bios_set_cursor(5, 7);
    for (uint8_t mode : {pc::mode_13h, pc::mode_text}) {
        pc::bios_set_mode(mode);
        const pc::ScreenView s = pc::screen();
        EXPECT_EQ(s.mode, mode);
        EXPECT_EQ(s.video[101], 0);
        EXPECT_EQ(s.dac[175], (pc::RGB{20, 22, 28}));
        EXPECT_EQ(s.cursor_row, 0);
        EXPECT_EQ(s.cursor_column, 0);
        EXPECT_EQ(s.text[0], 0x0720);  // a blank, light grey on black
    }
}

TEST(Dac, StepsToTheNextEntryAfterEveryThirdValueAndKeepsValuesUnmasked) {
    PoweredMachine m;
    // Port 0x3C8 sets the entry to write, 0x3C7 the entry to read, and 0x3C9 carries red, green
    // and blue in turn. The value 200 is above the six-bit range and must read back as 200.
    pc::outp(0x3C8, 255);
    for (uint8_t v : {1, 2, 3, 200, 5, 6}) pc::outp(0x3C9, v);
    EXPECT_EQ(pc::screen().dac[255], (pc::RGB{1, 2, 3}));
    EXPECT_EQ(pc::screen().dac[0], (pc::RGB{200, 5, 6}));  // the index wraps after 255
    pc::outp(0x3C7, 255);
    uint8_t got[6];
    for (uint8_t& v : got) v = pc::inp(0x3C9);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 6), (std::vector<uint8_t>{1, 2, 3, 200, 5, 6}));
}

TEST(VideoMemory, CopyWrapsAtTheEndOfTheSegmentAndCountsWholeScreens) {
    PoweredMachine m;
    const uint8_t two[2] = {7, 8};
    // The first byte lands on the last offset of the 64 KiB segment and the second on offset 0.
    // Two bytes are no whole screen, so the copy count stays 0.
    pc::video_copy(0xFFFF, two, 2);
    EXPECT_EQ(pc::video_peek(0xFFFF), 7);
    EXPECT_EQ(pc::video_peek(0), 8);
    EXPECT_EQ(pc::machine().copies, 0u);
    // Static storage starts as zeros and keeps a whole screen of bytes off the stack.
    static uint8_t picture[pc::screen_bytes];
    picture[63999] = 42;
    pc::video_copy(0, picture, sizeof picture);
    EXPECT_EQ(pc::machine().copies, 1u);
    EXPECT_EQ(m.host.copies_seen, 1u);
    EXPECT_EQ(pc::video_peek(63999), 42);
}

// A text cell holds the character in its low byte and the colours in its high byte, so the mask
// keeps the character. On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0,
// which yields an empty string.
std::string text_row(int row) {
    std::string out;
    for (int c = 0; c < pc::text_columns; ++c) out += static_cast<char>(pc::screen().text[row * pc::text_columns + c] & 0xFF);
    return out.substr(0, out.find_last_not_of(' ') + 1);
}

TEST(Teletype, LineFeedKeepsTheColumnCarriageReturnGoesToColumnZero) {
    PoweredMachine m;
    pc::dos_print("ab\ncd\r\nef");
    EXPECT_EQ(text_row(0), "ab");
    EXPECT_EQ(text_row(1), "  cd");
    EXPECT_EQ(text_row(2), "ef");
    EXPECT_EQ(pc::screen().cursor_row, 2);
    EXPECT_EQ(pc::screen().cursor_column, 2);
}

TEST(Teletype, ScrollsOnTheBottomRowAndWrapsAtTheRowsEnd) {
    PoweredMachine m;
    pc::dos_print("top");
    pc::bios_set_cursor(24, 0);
    // The line feed on row 24 moves everything up one row, so "last" ends on row 23. The carriage
    // return after it puts "new" at column 0 instead of column 4.
    pc::dos_print("last\n\rnew");
    EXPECT_EQ(text_row(0), "");  // "top" scrolled away
    EXPECT_EQ(text_row(23), "last");
    EXPECT_EQ(text_row(24), "new");
    pc::bios_set_cursor(3, 79);
    pc::dos_print("xy");
    EXPECT_EQ(text_row(3).back(), 'x');
    EXPECT_EQ(text_row(4), "y");
}

TEST(Teletype, InMode13hDrawsEightByEightCellsOfFortyColumns) {
    PoweredMachine m;
    pc::bios_set_mode(pc::mode_13h);
    // A copy of the pixels taken before printing, to prove afterwards that nothing outside the
    // cell changed.
    std::vector<uint8_t> before(pc::screen().video, pc::screen().video + 64000);
    // Column 27 times 8 is x 216 and row 15 times 8 is y 120, the corner of the cell tested below.
    pc::bios_set_cursor(15, 27);
    pc::dos_print("8");
    const uint8_t* v = pc::screen().video;
    int lit = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t p = v[y * 320 + x];
            const bool in_cell = x >= 216 && x < 224 && y >= 120 && y < 128;
            if (!in_cell) {
                EXPECT_EQ(p, before[y * 320 + x]) << x << "," << y;
            }
            if (in_cell && p != 0) {
                EXPECT_EQ(p, 15);
                ++lit;
            }
        }
    EXPECT_GT(lit, 8);
    EXPECT_EQ(pc::screen().cursor_column, 28);
    // Column 39 is the last of forty, and the cursor moves to the next row as soon as the
    // character is drawn, without waiting for another.
    pc::bios_set_cursor(0, 39);
    pc::dos_print("1");
    EXPECT_EQ(pc::screen().cursor_row, 1);
    EXPECT_EQ(pc::screen().cursor_column, 0);
}

}  // namespace
