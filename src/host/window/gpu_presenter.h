// Showing the screen through an SDL renderer: the picture in a streaming texture, scaled by the
// GPU into the window and presented in step with the display's refresh.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "host/presenter.h"

namespace host {

class GpuPresenter final : public Presenter {
public:
    // A renderer for the window, or none with the reason: none where the graphics are not
    // accelerated (done in software, where the window's own surface costs far less), unless
    // `even_in_software`. `vsync`: presents wait for the display's refresh.
    static std::unique_ptr<GpuPresenter> open(SDL_Window* window, bool vsync, bool even_in_software, std::string& why);
    ~GpuPresenter() override;
    bool waits_for_display() const override { return vsync_; }
    // The display's refresh period; 60 Hz where it does not say.
    Clock::duration refresh() const;
    // The renderer's name ("opengl", ...), for --stats.
    std::string name() const;

private:
    GpuPresenter(SDL_Window* window, SDL_Renderer* renderer, bool vsync, bool bottom_up)
        : window_(window), renderer_(renderer), vsync_(vsync), bottom_up_(bottom_up) {}
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool vsync_;
    bool bottom_up_;  // OpenGL: the picture's rows count from the bottom of the window
    SDL_Texture* texture_ = nullptr;
    int texture_width_ = 0, texture_height_ = 0;
    void present(const PixelFrame& picture, bool window_lost) override;
};

}  // namespace host
