/*
 * Dims a frame in place and stamps one word over its middle from the 8x8 glyphs. The word goes
 * down twice, first as a dark copy moved right and down by half the scale, then in white on top.
 * The frame's own width and height set the scale, the centring and the clipping.
 */
#include "host/paused_picture.h"

#include <string_view>

#include "pc/host_link.h"

namespace host {

namespace {

constexpr std::string_view word = "Paused";
constexpr uint32_t letters = 0xFFFFFFFFu, shadow = 0xFF000000u;

void draw_word(PixelFrame& frame, int left, int top, int scale, uint32_t colour) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        const uint8_t* glyph = pc::glyph8x8(static_cast<uint8_t>(word[i]));
        for (int y = 0; y < 8 * scale; ++y)
            for (int x = 0; x < 8 * scale; ++x) {
                // Bit 7 is a glyph row's leftmost pixel. Dividing by scale widens it: at scale 4,
                // x from 0 to 3 tests 0x80.
                if (!(glyph[y / scale] & (0x80 >> (x / scale)))) continue;
                const int px = left + static_cast<int>(i) * 8 * scale + x, py = top + y;
                if (px >= 0 && px < frame.width && py >= 0 && py < frame.height)
                    frame.argb[static_cast<std::size_t>(py) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(px)] = colour;
            }
    }
}

}  // namespace

void draw_paused(PixelFrame& frame) {
    // The mask drops the bit each channel shifts into the one below: 0xFFFF00 becomes 0x7F7F00.
    for (uint32_t& pixel : frame.argb) pixel = 0xFF000000u | ((pixel >> 1) & 0x7F7F7Fu);  // half as bright
    // Letters twice the size of the screen's own, so that they stand out in mode 13h and text mode alike.
    const int scale = frame.width >= 640 ? 4 : 2;
    const int width = static_cast<int>(word.size()) * 8 * scale;
    const int left = (frame.width - width) / 2, top = (frame.height - 8 * scale) / 2;
    draw_word(frame, left + scale / 2, top + scale / 2, scale, shadow);
    draw_word(frame, left, top, scale, letters);
}

}  // namespace host
