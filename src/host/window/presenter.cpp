/*
 * Draws frames on the CPU into the window's own surface. present compares the visible size with
 * the one it last laid out for, works out the area and the border again if they differ, scales the
 * picture into the area and then has SDL show the surface. Layout and border flag last between
 * calls, so the black bars are painted only when needed.
 */
#include "host/window/presenter.h"

#include <algorithm>

#include "host/window/system.h"

namespace host {

// Top and bottom bars span the full width, the side bars only the picture's height. For 640x480 in
// 1000x700 that is 1000x110 twice and 180x480 twice.
void WindowPresenter::draw_border(SDL_Surface* surface) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect sides[] = {
        {0, 0, width_, area_.y},
        {0, area_.y + area_.h, width_, height_ - area_.y - area_.h},
        {0, area_.y, area_.x, area_.h},
        {area_.x + area_.w, area_.y, width_ - area_.x - area_.w, area_.h},
    };
    for (const SDL_Rect& r : sides)
        if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, black);
    needs_border_ = false;
}

void WindowPresenter::present(const PixelFrame& picture, bool window_lost) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after every resize
    if (!surface) return;
    // The surface is as large as SDL believes the window to be; only what lies inside the
    // window's real size can be seen.
    const WindowSize real = window_real_size(window_);
    const int width = std::min(surface->w, real.width), height = std::min(surface->h, real.height);
    // The stored size starts at -1, so the first frame is laid out here.
    if (width != width_ || height != height_) {
        width_ = width, height_ = height;
        area_ = picture_area(width_, height_);
        needs_border_ = true;
    }
    if (needs_border_ || window_lost) draw_border(surface);
    const Uint32 format = surface->format->format;
    // Both formats keep red, green and blue in the same bits as the picture, so its pixels can be
    // copied unchanged.
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        scaler_.prepare(picture.width, picture.height, area_.w, area_.h);
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        auto* pixels = static_cast<uint32_t*>(surface->pixels);
        // SDL's pitch is in bytes, Scaler's in 4-byte pixels.
        const int pitch = surface->pitch / 4;
        scaler_.scale(picture.argb.data(), pixels + static_cast<std::ptrdiff_t>(area_.y) * pitch + area_.x, pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else if (SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture.argb.data()),
                                                                        picture.width, picture.height, 32,
                                                                        picture.width * 4, SDL_PIXELFORMAT_ARGB8888)) {
        // A window of another pixel format: rare enough for SDL's general blit.
        SDL_Rect target{area_.x, area_.y, area_.w, area_.h};
        // SDL may write the clipped rectangle back into `target`, so it gets a copy and not area_.
        SDL_BlitScaled(source, nullptr, surface, &target);
        SDL_FreeSurface(source);
    }
    SDL_UpdateWindowSurface(window_);
}

}  // namespace host
