#include "host/paused_picture.h"

#include <string_view>

#include "host/card_text.h"

namespace host {

namespace {

constexpr std::string_view word = "Paused";
constexpr uint32_t letters = 0xFFFFFFFFu, shadow = 0xFF000000u;

}  // namespace

void draw_paused(PixelFrame& frame) {
    for (uint32_t& pixel : frame.argb) pixel = 0xFF000000u | ((pixel >> 1) & 0x7F7F7Fu);  // half as bright
    // Letters twice the size of the screen's own, so that they stand out in mode 13h and text mode alike.
    const int scale = frame.width >= 640 ? 4 : 2;
    const int width = static_cast<int>(word.size()) * 8 * scale;
    const int left = (frame.width - width) / 2, top = (frame.height - 8 * scale) / 2;
    draw_card_text(frame, word, left + scale / 2, top + scale / 2, scale, shadow);
    draw_card_text(frame, word, left, top, scale, letters);
}

}  // namespace host
