// The size of a window as the window system has it. SDL keeps its own idea of it, which goes
// wrong where a window it asked to resize keeps its size (full screen without a window manager
// to do it: a kiosk, Xvfb); the picture must fit the window it is drawn in all the same.
#pragma once

#include <SDL.h>

namespace host {

struct WindowSize {
    int width, height;
};

// Asked of the window system where SDL tells which it is (X11), else SDL's own size in pixels.
WindowSize window_real_size(SDL_Window* window);

}  // namespace host
