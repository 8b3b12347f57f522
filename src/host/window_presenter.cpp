/*
 * Turns a screen into window pixels in two stages. A screen with a new version is first converted
 * into a frame kept between calls; that frame is then scaled into the window's surface, with black
 * strips around it, and pushed to the display. A lost picture or a resize therefore needs only the
 * second stage, which works out the picture's place again when the surface's size has changed.
 */
#include "window_presenter.h"

namespace host {

WindowPresenter::WindowPresenter(SDL_Window* window) : window_(window) {
    frame_.width = 320, frame_.height = 200;
    frame_.argb.assign(static_cast<std::size_t>(frame_.width) * frame_.height, 0xFF000000u);
    present();
}

void WindowPresenter::draw_border(SDL_Surface* surface) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    // Top and bottom run the full width, left and right only the picture's height, so none
    // overlap. A 640-wide picture at x 80 in an 800-wide window leaves 800 - 80 - 640 = 80 on the
    // right.
    const SDL_Rect sides[] = {
        {0, 0, surface->w, area_.y},
        {0, area_.y + area_.h, surface->w, surface->h - area_.y - area_.h},
        {0, area_.y, area_.x, area_.h},
        {area_.x + area_.w, area_.y, surface->w - area_.x - area_.w, area_.h},
    };
    for (const SDL_Rect& r : sides)
        if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, black);
    needs_border_ = false;
}

void WindowPresenter::present() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after every resize
    if (!surface) return;
    // The stored size starts at -1, so the first surface always gets an area and a border.
    if (surface->w != window_width_ || surface->h != window_height_) {
        window_width_ = surface->w, window_height_ = surface->h;
        area_ = picture_area(window_width_, window_height_);
        needs_border_ = true;
    }
    if (needs_border_) draw_border(surface);
    const Uint32 format = surface->format->format;
    // Both formats keep red, green and blue in the same bits as the frame, so its values go in
    // unconverted.
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        scaler_.prepare(frame_.width, frame_.height, area_.w, area_.h);
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        auto* pixels = static_cast<uint32_t*>(surface->pixels);
        // From bytes to 4-byte pixels, the unit of the pointer arithmetic below.
        const int pitch = surface->pitch / 4;
        scaler_.scale(frame_.argb.data(), pixels + static_cast<std::ptrdiff_t>(area_.y) * pitch + area_.x, pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else if (SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(frame_.argb.data(), frame_.width, frame_.height,
                                                                        32, frame_.width * 4,
                                                                        SDL_PIXELFORMAT_ARGB8888)) {
        // A window of another pixel format: rare enough for SDL's general blit.
        SDL_Rect target{area_.x, area_.y, area_.w, area_.h};
        SDL_BlitScaled(source, nullptr, surface, &target);
        SDL_FreeSurface(source);
    }
    SDL_UpdateWindowSurface(window_);
    needs_present_ = false;
    last_present_ = std::chrono::steady_clock::now();
}

void WindowPresenter::show(const pc::ScreenView& screen) {
    // The version alone is not enough: the stored one starts at 0, which a first screen may also
    // carry.
    const bool changed = !have_shown_ || screen.version != shown_version_;
    if (changed) {
        render_pixels(screen, true, frame_);
        have_shown_ = true;
        shown_version_ = screen.version;
    }
    if (changed || needs_present_) present();
}

}  // namespace host
