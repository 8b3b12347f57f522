// Showing the screen in an SDL window's own surface: the picture blown up by hand, black around it.
#pragma once

#include <SDL.h>

#include "host/presenter.h"
#include "host/window/layout.h"

namespace host {

// The picture is drawn by the host itself into the window's own pixels: blowing 320x200 up by
// hand costs far less than a renderer does where the graphics are done in software, and no more
// than it anywhere else.
class WindowPresenter final : public Presenter {
public:
    // The window stays the caller's.
    explicit WindowPresenter(SDL_Window* window) : window_(window) {}

private:
    SDL_Window* window_;
    bool needs_border_ = true;
    Area area_;
    int width_ = -1, height_ = -1;  // what the picture was laid out for
    Scaler scaler_;

    void draw_border(SDL_Surface* surface);
    void present(const PixelFrame& picture, bool window_lost) override;
};

}  // namespace host
