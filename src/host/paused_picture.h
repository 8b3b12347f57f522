// The picture of a paused machine, as a host shows it: the screen dimmed, and "Paused" over it
// in the card's own letters. Drawn on the host's copy of the picture, never into video memory.
#pragma once

#include "host/render.h"

namespace host {

void draw_paused(PixelFrame& frame);

}  // namespace host
