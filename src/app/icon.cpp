/*
 * Turns the painted icon into rows of packed ARGB pixels.
 */
#include "app/icon.h"

#include <algorithm>
#include <cmath>

#include "assets/icon_paint.h"

namespace app {

namespace {

constexpr int size = 64;

// Stretches 0 to 63 over 0 to 255, clamping first: 32 gives 129.5 and rounds to 130.
uint32_t eight_bits(double dac) { return static_cast<uint32_t>(std::lround(std::clamp(dac, 0.0, 63.0) * 255.0 / 63.0)); }

}  // namespace

host::Icon game_icon() {
    const art::icon::Icon icon = art::icon::paint(size);
    host::Icon out{size, std::vector<uint32_t>(static_cast<std::size_t>(size * size))};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const art::Colour c = icon.picture.at(x, y);
            // The cover's red channel alone serves as alpha, in the top byte.
            out.argb[static_cast<std::size_t>(y * size + x)] =
                eight_bits(icon.cover.at(x, y).r) << 24 | eight_bits(c.r) << 16 | eight_bits(c.g) << 8 | eight_bits(c.b);
        }
    return out;
}

}  // namespace app
