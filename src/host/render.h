// Turning the machine's screen into RGB pixels, for the window and for screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/host_link.h"

namespace host {

constexpr int text_cell_width = 8, text_cell_height = 16;
constexpr int text_pixel_width = pc::text_columns * text_cell_width;   // 640
constexpr int text_pixel_height = pc::text_rows * text_cell_height;     // 400

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // width*height*3
};

// The screen as 0xFFRRGGBB pixels, row by row: what a window or a canvas shows.
struct PixelFrame {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};

// Mode 13h: 320x200 through the DAC. Text mode: 640x400, 8x16 cells (the 8x8 glyphs with their
// rows doubled), colours 0..15 of the DAC for the attribute's foreground and background, and an
// underline cursor when `show_cursor`.
// `frame` keeps its storage from one call to the next.
void render_pixels(const pc::ScreenView& screen, bool show_cursor, PixelFrame& frame);
// The same as RGB bytes, for PNG files.
RgbImage render_screen(const pc::ScreenView& screen, bool show_cursor);

// The text screen as text: one line per row, trailing blanks stripped (all 25 rows).
std::string text_screen_lines(const pc::ScreenView& screen);

}  // namespace host
