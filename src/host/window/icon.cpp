/*
 * Copies a square ARGB icon into an SDL surface and gives it to the window, doing nothing when the
 * pixel count does not match the size.
 */
#include "host/window/icon.h"

#include <cstring>

namespace host {

void set_window_icon(SDL_Window* window, const Icon& icon) {
    if (icon.size <= 0 || icon.argb.size() != static_cast<std::size_t>(icon.size * icon.size)) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, icon.size, icon.size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    // Row by row, since the surface's pitch may exceed size * 4 bytes.
    for (int y = 0; y < icon.size; ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, icon.argb.data() + y * icon.size,
                    static_cast<std::size_t>(icon.size) * sizeof(uint32_t));
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace host
