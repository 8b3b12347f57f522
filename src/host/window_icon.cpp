/*
 * Paints the icon once at 64x64 and packs it pixel by pixel into a temporary ARGB surface, which
 * SDL copies for the window.
 */
#include "host/window_icon.h"

#include <algorithm>
#include <cmath>

#include "assets/icon_paint.h"

namespace host {

namespace {

constexpr int size = 64;

// Stretches 0..63 to 0..255, so 32 gives 130; the clamp keeps a channel from spilling into its
// neighbour's bits.
uint32_t eight_bits(double dac) { return static_cast<uint32_t>(std::lround(std::clamp(dac, 0.0, 63.0) * 255.0 / 63.0)); }

}  // namespace

void set_window_icon(SDL_Window* window) {
    const art::icon::Icon icon = art::icon::paint(size);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    for (int y = 0; y < size; ++y) {
        // The pitch counts bytes, so the row is found before the cast.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < size; ++x) {
            const art::Colour c = icon.picture.at(x, y);
            row[x] = eight_bits(icon.cover.at(x, y).r) << 24 | eight_bits(c.r) << 16 | eight_bits(c.g) << 8 | eight_bits(c.b);
        }
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace host
