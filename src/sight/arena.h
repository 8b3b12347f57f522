// The arena's pixels sorted by what they show: ships, shells, blasts. Gathered once per copy;
// most of the arena is black, so it is read eight pixels at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/host_link.h"

namespace sight {

struct Pixel { uint8_t x, y, v; };

struct ArenaPixels {
    std::vector<Pixel> ship, shell, blast;
};

void gather(const pc::ScreenView& screen, ArenaPixels& out);

}  // namespace sight
