/*
 * Turns the machine's screen into pixels, an RGB image or plain text. Both pixel paths first
 * convert the palette to ARGB, then look colours up in it, and they set the frame's size
 * themselves, so a caller can reuse one frame across mode changes. The RGB image is made from
 * those same pixels, while the text lines come straight from the character cells.
 */
#include "host/render.h"

#include <array>

#include "host/dac_colour.h"
#include "pc/host_link.h"

namespace host {

namespace {

constexpr int graphics_width = 320, graphics_height = 200;
constexpr int cursor_rows = 2;  // an underline: the cell's last two pixel rows

using Palette = std::array<uint32_t, 256>;

Palette palette_of(const pc::RGB* dac) {
    Palette p{};
    for (int i = 0; i < 256; ++i) {
        const auto c = shown_colour(dac[i]);
        // Alpha is full in all entries, so the pixels are opaque: red 0x12, green 0x34 and blue
        // 0x56 give 0xFF123456.
        p[i] = 0xFF000000u | static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[2];
    }
    return p;
}

void render_graphics(const pc::ScreenView& screen, PixelFrame& frame) {
    const Palette p = palette_of(screen.dac);
    frame.width = graphics_width, frame.height = graphics_height;
    frame.argb.resize(static_cast<std::size_t>(graphics_width) * graphics_height);
    for (int i = 0; i < graphics_width * graphics_height; ++i) frame.argb[i] = p[screen.video[i]];
}

void render_text(const pc::ScreenView& screen, bool show_cursor, PixelFrame& frame) {
    const Palette p = palette_of(screen.dac);
    frame.width = text_pixel_width, frame.height = text_pixel_height;
    frame.argb.resize(static_cast<std::size_t>(text_pixel_width) * text_pixel_height);
    for (int row = 0; row < pc::text_rows; ++row) {
        for (int column = 0; column < pc::text_columns; ++column) {
            const uint16_t cell = screen.text[row * pc::text_columns + column];
            const uint8_t attribute = static_cast<uint8_t>(cell >> 8);
            const uint32_t fg = p[attribute & 0x0F];
            // Three bits pick the background, so bit 7 of the attribute has no effect here: 0x9F
            // draws colour 15 on colour 1.
            const uint32_t bg = p[(attribute >> 4) & 0x07];
            const uint8_t* glyph = pc::glyph8x8(static_cast<uint8_t>(cell & 0xFF));
            const bool cursor_here = show_cursor && row == screen.cursor_row && column == screen.cursor_column;
            uint32_t* origin = frame.argb.data() + static_cast<std::size_t>(row) * text_cell_height * text_pixel_width +
                               static_cast<std::size_t>(column) * text_cell_width;
            for (int y = 0; y < text_cell_height; ++y) {
                // Glyph rows are doubled: y 0 and 1 read row 0, y 2 and 3 read row 1. A cell
                // taller than 16 would read past the glyph's eight rows.
                uint8_t bits = glyph[y / 2];
                // Setting all bits draws the cursor in the cell's own foreground colour, over
                // whatever the glyph has there.
                if (cursor_here && y >= text_cell_height - cursor_rows) bits = 0xFF;
                uint32_t* out = origin + static_cast<std::size_t>(y) * text_pixel_width;
                for (int x = 0; x < text_cell_width; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
    }
}

}  // namespace

void render_pixels(const pc::ScreenView& screen, bool show_cursor, PixelFrame& frame) {
    // Any mode other than 0x13 is drawn as text; the cursor flag has no bearing on graphics.
    if (screen.mode == 0x13)
        render_graphics(screen, frame);
    else
        render_text(screen, show_cursor, frame);
}

RgbImage render_screen(const pc::ScreenView& screen, bool show_cursor) {
    PixelFrame frame;
    render_pixels(screen, show_cursor, frame);
    RgbImage image{frame.width, frame.height, {}};
    // Three bytes a pixel, in the order red, green, blue; alpha is dropped.
    image.rgb.resize(frame.argb.size() * 3);
    uint8_t* out = image.rgb.data();
    for (const uint32_t pixel : frame.argb) {
        *out++ = static_cast<uint8_t>(pixel >> 16);
        *out++ = static_cast<uint8_t>(pixel >> 8);
        *out++ = static_cast<uint8_t>(pixel);
    }
    return image;
}

std::string text_screen_lines(const pc::ScreenView& screen) {
    std::string lines;
    lines.reserve(pc::text_rows * (pc::text_columns + 1));
    for (int row = 0; row < pc::text_rows; ++row) {
        std::string line(pc::text_columns, ' ');
        for (int column = 0; column < pc::text_columns; ++column) {
            const uint8_t ch = static_cast<uint8_t>(screen.text[row * pc::text_columns + column] & 0xFF);
            // Cells holding 0 count as blanks, so they are trimmed at a row's end too. Other bytes
            // pass unconverted, control codes and those above 0x7F included.
            line[column] = ch == 0 ? ' ' : static_cast<char>(ch);
        }
        // On a blank row the search gives npos, and adding 1 wraps it to 0, so the whole row is
        // erased. Its newline still follows, which keeps line numbers equal to screen rows.
        line.erase(line.find_last_not_of(' ') + 1);
        lines += line;
        lines += '\n';
    }
    return lines;
}

}  // namespace host
