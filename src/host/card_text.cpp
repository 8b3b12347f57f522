/*
 * Draws text directly into a frame's pixels, one 8x8 glyph after another, setting only lit dots so
 * the picture shows between them.
 */
#include "host/card_text.h"

#include "pc/host_link.h"

namespace host {

void draw_card_text(PixelFrame& frame, std::string_view text, int left, int top, int scale, uint32_t colour) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = pc::glyph8x8(static_cast<uint8_t>(text[i]));
        for (int y = 0; y < 8 * scale; ++y)
            for (int x = 0; x < 8 * scale; ++x) {
                // The top bit is the leftmost dot: at scale 2, x = 5 tests 0x80 >> 2 = 0x20.
                if (!(glyph[y / scale] & (0x80 >> (x / scale)))) continue;
                const int px = left + static_cast<int>(i) * 8 * scale + x, py = top + y;
                if (px >= 0 && px < frame.width && py >= 0 && py < frame.height)
                    frame.argb[static_cast<std::size_t>(py) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(px)] = colour;
            }
    }
}

}  // namespace host
