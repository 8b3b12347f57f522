/*
 * Checks how a machine's screen becomes pixels, lines of text and PNG files. A Screen owns the
 * video memory, palette and text cells, and its view lends them to the functions under test.
 * Expected colours go through the same 6-to-8-bit conversion as the rendering, so that conversion
 * is tested against literal numbers first. The PNG tests write into a folder of the process's own
 * and read the files back, and the text-mode file is compared with what render_screen returns.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "host/dac_colour.h"
#include "host/headless/png.h"
#include "host/render.h"
#include "pc/machine.h"
#include "support/png_read.h"

namespace {

using host::RgbImage;
using host::text_cell_height;
using host::text_cell_width;
using Colour = std::array<uint8_t, 3>;

// A screen of its own, so that every test sets exactly what it shows.
struct Screen {
    // The picture takes 64000 of these bytes, which leaves room to set one beyond it.
    std::array<uint8_t, 65536> video{};
    std::array<pc::RGB, 256> dac{};
    // Each cell has its attribute in the high byte and its character in the low byte.
    std::array<uint16_t, pc::text_columns * pc::text_rows> text{};
    uint8_t mode = 0x13;
    uint8_t cursor_row = 0, cursor_column = 0;

    // Red and blue repeat every 64 entries and green tells the repeats apart: entries 0, 64, 128
    // and 192 share red 0 and blue 63 but have green 0, 16, 32 and 48.
    Screen() {
        // Every entry its own colour, so that a wrong index shows.
        for (int i = 0; i < 256; ++i)
            dac[i] = pc::RGB{static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i / 4) % 64),
                             static_cast<uint8_t>(63 - i % 64)};
        // A space in attribute 07, so an untouched cell shows only its background, DAC entry 0.
        text.fill(0x0720);
    }
    // The view points into this Screen, which must therefore outlive it.
    pc::ScreenView view() const {
        return pc::ScreenView{mode, video.data(), dac.data(), text.data(), cursor_row, cursor_column, 1};
    }
    void put(int row, int column, uint8_t ch, uint8_t attribute) {
        text[row * pc::text_columns + column] = static_cast<uint16_t>(attribute << 8 | ch);
    }
};

// Rows follow each other without padding, three bytes to a pixel: x 319, y 0 starts at byte 957.
Colour pixel(const RgbImage& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 3;
    return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

Colour shown(const pc::RGB& c) {
    return {host::dac_to_8bit(c.red), host::dac_to_8bit(c.green), host::dac_to_8bit(c.blue)};
}

// Shifting left by two would not be enough: it gives 128 for 32 and 252 for 63, where 130 and 255
// are wanted.
TEST(DacTo8Bit, SpreadsSixBitsOverTheFullRange) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 4}, {2, 8}, {31, 125}, {32, 130}, {39, 158}, {62, 251}, {63, 255}};
    for (auto [six, eight] : cases) EXPECT_EQ(host::dac_to_8bit(static_cast<uint8_t>(six)), eight) << six;
}

TEST(RenderScreen, Mode13hGoesThroughTheDac) {
    Screen s;
    s.video[0] = 0;
    // The four corners are offsets 0, 319, 63680 and 63999, so a wrong row length or a picture
    // upside down shows.
    s.video[319] = 200;
    s.video[199 * 320] = 17;
    s.video[199 * 320 + 319] = 255;
    s.video[64000] = 5;  // beyond the picture: not shown
    s.dac[200] = {63, 0, 32};
    const RgbImage image = host::render_screen(s.view(), true);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    ASSERT_EQ(image.rgb.size(), 320u * 200 * 3);
    EXPECT_EQ(pixel(image, 0, 0), shown(s.dac[0]));
    EXPECT_EQ(pixel(image, 319, 0), (Colour{255, 0, 130}));
    EXPECT_EQ(pixel(image, 0, 199), shown(s.dac[17]));
    EXPECT_EQ(pixel(image, 319, 199), shown(s.dac[255]));
}

TEST(RenderScreen, DacValuesAboveSixBitsShowTheirLowBits) {
    Screen s;
    // 127 and 255 both have 63 in their low six bits and show as 255, while 64 has 0 there. The
    // video memory is all zero, so any pixel shows this entry.
    s.dac[0] = {64 + 63, 255, 64};
    EXPECT_EQ(pixel(host::render_screen(s.view(), false), 10, 10), (Colour{255, 255, 0}));
}

class TextCell : public ::testing::Test {
protected:
    static constexpr int row = 2, column = 3;
    Screen s;
    void SetUp() override {
        s.mode = 3;
        // The last cell, out of the way of the one under test.
        s.cursor_row = 24, s.cursor_column = 79;
    }
    // Checks the 8x16 cell against the glyph with its rows doubled; `underline` paints the
    // last two rows in the foreground.
    void expect_cell(const RgbImage& image, uint8_t ch, Colour fg, Colour bg, bool underline) {
        // One byte for each of eight rows, with the leftmost pixel in bit 0x80. Halving y doubles
        // the rows, so y 14 and 15 both come from glyph row 7, which the underline covers.
        const uint8_t* glyph = pc::glyph8x8(ch);
        for (int y = 0; y < text_cell_height; ++y) {
            for (int x = 0; x < text_cell_width; ++x) {
                const bool on = (underline && y >= 14) || (glyph[y / 2] & (0x80 >> x));
                ASSERT_EQ(pixel(image, column * 8 + x, row * 16 + y), on ? fg : bg) << "x " << x << " y " << y;
            }
        }
    }
};

TEST_F(TextCell, GlyphRowsAreDoubledInTheAttributeColours) {
    // The low nibble is the foreground and the high one the background: 0x1E is entry 14 on entry
    // 1.
    s.put(row, column, 'A', 0x1E);
    const RgbImage image = host::render_screen(s.view(), true);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    int lit = 0;
    for (int y = 0; y < 8; ++y) lit += __builtin_popcount(pc::glyph8x8('A')[y]);
    // An empty glyph would let the comparison below pass on background alone.
    ASSERT_GT(lit, 0) << "the font has no 'A' yet";
    expect_cell(image, 'A', shown(s.dac[0x0E]), shown(s.dac[0x01]), false);
    // the neighbour keeps its own blank cell
    EXPECT_EQ(pixel(image, (column + 1) * 8, row * 16), shown(s.dac[0]));
}

TEST_F(TextCell, BlinkBitDoesNotBrightenTheBackground) {
    // The background nibble is 15, but its top bit is left out of the colour, which leaves entry
    // 7.
    s.put(row, column, 'x', 0xF4);
    expect_cell(host::render_screen(s.view(), false), 'x', shown(s.dac[4]), shown(s.dac[7]), false);
}

TEST_F(TextCell, CursorUnderlinesItsCellInTheForeground) {
    s.put(row, column, 'g', 0x2C);
    s.cursor_row = row, s.cursor_column = column;
    expect_cell(host::render_screen(s.view(), true), 'g', shown(s.dac[0x0C]), shown(s.dac[0x02]), true);
    expect_cell(host::render_screen(s.view(), false), 'g', shown(s.dac[0x0C]), shown(s.dac[0x02]), false);
}

TEST_F(TextCell, CursorOffTheScreenDrawsNothing) {
    // One past the last row, 24, and one past the last column, 79. All cells are blank, so a stray
    // underline would be the only thing in another colour.
    s.cursor_row = 25, s.cursor_column = 80;
    const RgbImage image = host::render_screen(s.view(), true);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) ASSERT_EQ(pixel(image, x, y), shown(s.dac[0]));
}

TEST(TextScreenLines, RowsWithoutTrailingBlanks) {
    Screen s;
    s.mode = 3;
    const std::string hello = "  Hello, world";
    for (std::size_t i = 0; i < hello.size(); ++i) s.put(0, static_cast<int>(i), static_cast<uint8_t>(hello[i]), 0x07);
    s.put(1, 0, 'a', 0x07);
    s.put(1, 1, 0, 0x07);  // character 0 shows as a blank
    s.put(1, 2, 'b', 0x70);
    s.put(24, 79, '!', 0x07);
    // A lone character 0 in the last column counts as a trailing blank, so row 3 comes out empty.
    s.put(3, 79, 0, 0x07);
    const std::string lines = host::text_screen_lines(s.view());
    std::string expected = "  Hello, world\na b\n";
    // Rows 2 to 23 are blank but still give a line each, so a line's number matches its row.
    for (int row = 2; row < 24; ++row) expected += "\n";
    expected += std::string(79, ' ') + "!\n";
    EXPECT_EQ(lines, expected);
}

class PngFile : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("zrv-png-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
};

TEST_F(PngFile, Mode13hIsIndexedWithTheDacAsPalette) {
    Screen s;
    // Seven is odd, so any 256 neighbouring pixels of a row use every palette index once. The row
    // number added shifts the pattern from row to row.
    for (int i = 0; i < 64000; ++i) s.video[i] = static_cast<uint8_t>(i * 7 + i / 320);
    // Above six bits: 65 keeps its low bits, 1, which shows as 4 in the file's palette too.
    s.dac[3] = {64 + 1, 0, 0};
    std::string error;
    ASSERT_TRUE(host::write_screen_png(path("m13.png"), s.view(), &error)) << error;
    Shot shot;
    ASSERT_TRUE(read_png(path("m13.png"), shot));
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 200);
    ASSERT_TRUE(shot.indexed);
    ASSERT_EQ(shot.palette.size(), 256u);
    EXPECT_EQ(shot.palette[3], (Colour{4, 0, 0}));
    for (int i = 0; i < 256; ++i) {
        // Entry 3 was checked against literal numbers above.
        if (i == 3) continue;
        ASSERT_EQ(shot.palette[i], shown(s.dac[i])) << i;
    }
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(shot.pixels[i], s.video[i]) << i;
}

TEST_F(PngFile, TextModeIsTheRenderingWithoutCursor) {
    Screen s;
    s.mode = 3;
    s.put(0, 0, 'Z', 0x4F);
    // The cursor stands on the only letter, so an underline in the file would differ from the
    // rendering below.
    s.cursor_row = 0, s.cursor_column = 0;
    std::string error;
    ASSERT_TRUE(host::write_screen_png(path("text.png"), s.view(), &error)) << error;
    Shot shot;
    ASSERT_TRUE(read_png(path("text.png"), shot));
    EXPECT_FALSE(shot.indexed);
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 400);
    EXPECT_EQ(shot.pixels, host::render_screen(s.view(), false).rgb);
}

TEST_F(PngFile, RgbRoundTrip) {
    // Six pixels with unlike neighbours, so swapped channels or rows would show.
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252, 0, 0, 0, 255, 255, 255};
    std::string error;
    ASSERT_TRUE(host::write_rgb_png(path("rgb.png"), 3, 2, rgb, &error)) << error;
    Shot shot;
    ASSERT_TRUE(read_png(path("rgb.png"), shot));
    EXPECT_EQ(shot.width, 3);
    EXPECT_EQ(shot.height, 2);
    EXPECT_EQ(shot.pixels, std::vector<uint8_t>(std::begin(rgb), std::end(rgb)));
}

TEST_F(PngFile, UnwritablePathSaysWhy) {
    Screen s;
    // The folder "missing" is never made, so the file cannot be created.
    const std::string bad = path("missing/shot.png");
    std::string error;
    EXPECT_FALSE(host::write_screen_png(bad, s.view(), &error));
    EXPECT_EQ(error, "cannot write \"" + bad + "\": No such file or directory");
    // Emptied so that the second message cannot be the first one left over.
    error.clear();
    const uint8_t rgb[3] = {};
    EXPECT_FALSE(host::write_rgb_png(bad, 1, 1, rgb, &error));
    EXPECT_EQ(error, "cannot write \"" + bad + "\": No such file or directory");
}

TEST_F(PngFile, DiskFullIsAnError) {
    // This Linux device opens normally and fails each write for lack of space, so the error has to
    // be noticed while writing, not on opening.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    Screen s;
    std::string error;
    EXPECT_FALSE(host::write_screen_png("/dev/full", s.view(), &error));
    EXPECT_EQ(error.rfind("cannot write \"/dev/full\": ", 0), 0u) << error;
}

}  // namespace
