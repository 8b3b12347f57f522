/*
 * Draws frames through an accelerated SDL renderer, or declines to when drawing would fall to the
 * CPU. open tests the display first, then the renderer it made, and each refusal leaves its reason
 * in `why` and no renderer behind. After that, present keeps one streaming texture for as long as
 * the frame size holds, uploads every frame into it and places it by the size the window really
 * has.
 */
#include "host/window/gpu_presenter.h"

#include <algorithm>
#include <cstring>

#include "host/window/layout.h"
#include "host/window/system.h"

namespace host {

namespace {

// OpenGL names the one who draws; Mesa's software rasterizers draw on the CPU.
bool drawn_in_software(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // A renderer that SDL cannot describe counts as software, so open turns it down.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE)) return true;
    // The prefix also matches "opengles2". Other backends have no OpenGL name to ask for, so their
    // flags decide.
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned gl_renderer = 0x1F01;
    // glGetString needs a current OpenGL context, so this works only once the renderer exists.
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = get_string ? reinterpret_cast<const char*>(get_string(gl_renderer)) : nullptr;
    if (!name) return false;
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (std::strstr(name, software)) return true;
    return false;
}

}  // namespace

std::unique_ptr<GpuPresenter> GpuPresenter::open(SDL_Window* window, bool vsync, bool even_in_software,
                                                 std::string& why) {
    if (!even_in_software && !display_may_accelerate(window)) {
        why = "the display draws in software";
        return nullptr;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (!renderer) {
        why = std::string("no accelerated renderer: ") + SDL_GetError();
        return nullptr;
    }
    if (!even_in_software && drawn_in_software(renderer)) {
        // SDL gives a window one renderer at a time, so this one must go before the window can be
        // drawn another way.
        SDL_DestroyRenderer(renderer);
        why = "the graphics are done in software";
        return nullptr;
    }
    SDL_RendererInfo info;
    const bool opengl = SDL_GetRendererInfo(renderer, &info) == 0 && std::strncmp(info.name, "opengl", 6) == 0;
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<GpuPresenter>(new GpuPresenter(window, renderer, vsync, opengl));
}

GpuPresenter::~GpuPresenter() {
    // The texture belongs to the renderer and has to go first.
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
}

GpuPresenter::Clock::duration GpuPresenter::refresh() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // No display index, no mode or a rate of 0 all end at 60, about 16.7 ms, so the division below
    // never sees 0.
    const int rate = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                         ? mode.refresh_rate
                         : 60;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
}

std::string GpuPresenter::name() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "?";
}

// The second argument is ignored because each completed call clears and redraws the whole output.
void GpuPresenter::present(const PixelFrame& picture, bool) {
    if (!texture_ || texture_width_ != picture.width || texture_height_ != picture.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, picture.width,
                                     picture.height);
        texture_width_ = picture.width, texture_height_ = picture.height;
        // With texture_ null the next call tries again, even at the same size.
        if (!texture_) return;
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    }
    // The pitch is in bytes: 320 pixels of 4 bytes make 1280.
    SDL_UpdateTexture(texture_, nullptr, picture.argb.data(), picture.width * 4);
    // The renderer draws for the size SDL believes the window to be. Where the window kept a
    // smaller one, OpenGL shows the bottom left of that: the picture goes there, laid out for
    // the window's real size.
    int out_width = 0, out_height = 0;
    SDL_GetRendererOutputSize(renderer_, &out_width, &out_height);
    const WindowSize real = window_real_size(window_);
    const int width = std::min(out_width, real.width), height = std::min(out_height, real.height);
    const Area area = picture_area(width, height);
    // If SDL believes in 600 rows and the window has 480, the picture moves down by 120.
    const int shift = bottom_up_ ? out_height - height : 0;
    const SDL_Rect target{area.x, area.y + shift, area.w, area.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}
}  // namespace host
