#include "render.h"

#include <array>

#include "dac_colour.h"
#include "pc/host_link.h"

namespace host {

namespace {

constexpr int graphics_width = 320, graphics_height = 200;
constexpr int cursor_rows = 2;  // an underline: the cell's last two pixel rows

using Palette = std::array<std::array<uint8_t, 3>, 256>;

Palette palette_of(const pc::RGB* dac) {
    Palette p{};
    for (int i = 0; i < 256; ++i) p[i] = shown_colour(dac[i]);
    return p;
}

RgbImage render_graphics(const pc::ScreenView& screen) {
    const Palette p = palette_of(screen.dac);
    RgbImage image{graphics_width, graphics_height, {}};
    image.rgb.resize(static_cast<std::size_t>(graphics_width) * graphics_height * 3);
    uint8_t* out = image.rgb.data();
    for (int i = 0; i < graphics_width * graphics_height; ++i, out += 3) {
        const auto& c = p[screen.video[i]];
        out[0] = c[0], out[1] = c[1], out[2] = c[2];
    }
    return image;
}

void fill_row(uint8_t* out, uint8_t bits, const std::array<uint8_t, 3>& fg,
              const std::array<uint8_t, 3>& bg) {
    for (int x = 0; x < text_cell_width; ++x, out += 3) {
        const auto& c = (bits & (0x80 >> x)) ? fg : bg;
        out[0] = c[0], out[1] = c[1], out[2] = c[2];
    }
}

RgbImage render_text(const pc::ScreenView& screen, bool show_cursor) {
    const Palette p = palette_of(screen.dac);
    RgbImage image{text_pixel_width, text_pixel_height, {}};
    image.rgb.resize(static_cast<std::size_t>(text_pixel_width) * text_pixel_height * 3);
    const std::size_t stride = static_cast<std::size_t>(text_pixel_width) * 3;
    for (int row = 0; row < pc::text_rows; ++row) {
        for (int column = 0; column < pc::text_columns; ++column) {
            const uint16_t cell = screen.text[row * pc::text_columns + column];
            const uint8_t attribute = static_cast<uint8_t>(cell >> 8);
            const auto& fg = p[attribute & 0x0F];
            const auto& bg = p[(attribute >> 4) & 0x07];
            const uint8_t* glyph = pc::glyph8x8(static_cast<uint8_t>(cell & 0xFF));
            const bool cursor_here =
                show_cursor && row == screen.cursor_row && column == screen.cursor_column;
            uint8_t* cell_origin = image.rgb.data() +
                                   static_cast<std::size_t>(row) * text_cell_height * stride +
                                   static_cast<std::size_t>(column) * text_cell_width * 3;
            for (int y = 0; y < text_cell_height; ++y) {
                uint8_t bits = glyph[y / 2];
                if (cursor_here && y >= text_cell_height - cursor_rows) bits = 0xFF;
                fill_row(cell_origin + y * stride, bits, fg, bg);
            }
        }
    }
    return image;
}

}  // namespace

RgbImage render_screen(const pc::ScreenView& screen, bool show_cursor) {
    if (screen.mode == 0x13) return render_graphics(screen);
    return render_text(screen, show_cursor);
}

std::string text_screen_lines(const pc::ScreenView& screen) {
    std::string lines;
    lines.reserve(pc::text_rows * (pc::text_columns + 1));
    for (int row = 0; row < pc::text_rows; ++row) {
        std::string line(pc::text_columns, ' ');
        for (int column = 0; column < pc::text_columns; ++column) {
            const uint8_t ch = static_cast<uint8_t>(screen.text[row * pc::text_columns + column] & 0xFF);
            line[column] = ch == 0 ? ' ' : static_cast<char>(ch);
        }
        line.erase(line.find_last_not_of(' ') + 1);
        lines += line;
        lines += '\n';
    }
    return lines;
}

}  // namespace host
