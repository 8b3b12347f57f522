// The panel's bars, as far as they are filled.
#pragma once

#include "pc/host_link.h"
#include "sight/scene.h"

namespace sight {

BarsSeen read_bars(const pc::ScreenView& screen, int player);

// Filled pixels of player p's strength bar: 0 only when the ship has no strength left.
int strength_pixels(const pc::ScreenView& screen, int player);

}  // namespace sight
