// Showing the screen in an SDL window: the picture converted to pixels, blown up by hand into
// the window's own surface, black around it.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>

#include "pc/host_link.h"
#include "render.h"
#include "window_layout.h"

namespace host {

// The picture is drawn by the host itself into the window's own pixels: blowing 320x200 up by
// hand costs far less than a renderer does where the graphics are done in software, and no more
// than it anywhere else.
class WindowPresenter {
public:
    // Shows a black picture at first; the window stays the caller's.
    explicit WindowPresenter(SDL_Window* window);
    // Shows the screen if it changed since it was last shown, or the window needs its picture.
    void show(const pc::ScreenView& screen);
    // The window lost its picture (exposed, resized): the next show presents it again.
    void invalidate() { needs_present_ = needs_border_ = true; }
    // The next show converts the screen again, even if it did not change.
    void forget() { have_shown_ = false; }
    bool needs_present() const { return needs_present_; }
    std::chrono::steady_clock::time_point last_present() const { return last_present_; }

private:
    SDL_Window* window_;
    PixelFrame frame_;  // the picture at the screen's own size (320x200 or 640x400)
    bool have_shown_ = false;
    uint64_t shown_version_ = 0;
    bool needs_present_ = true;
    bool needs_border_ = true;
    Area area_;
    int window_width_ = -1, window_height_ = -1;
    Scaler scaler_;
    std::chrono::steady_clock::time_point last_present_;

    void draw_border(SDL_Surface* surface);
    void present();
};

}  // namespace host
