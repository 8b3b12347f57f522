// Text in the card's own 8x8 letters over a host's copy of the picture (the paused picture, the
// key help, the labels), each letter `scale` times its size; what falls outside is left out.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/render.h"

namespace host {

void draw_card_text(PixelFrame& frame, std::string_view text, int left, int top, int scale, uint32_t colour);

}  // namespace host
