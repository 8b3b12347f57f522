// What the window system knows that SDL may not tell: the window's real size, and whether the
// display can draw with a GPU at all; and its errors about our windows once they are gone.
#pragma once

#include <SDL.h>

namespace host {

struct WindowSize {
    int width, height;
};

// SDL keeps its own idea of the window's size, which goes wrong where a window it asked to resize
// keeps its size (full screen without a window manager to do it: a kiosk, Xvfb); the picture must
// fit the window it is drawn in all the same. Asked of the window system where SDL tells which it
// is (X11), else SDL's own size in pixels.
WindowSize window_real_size(SDL_Window* window);

// False where the display plainly draws in software: an X server without direct rendering (Xvfb,
// most remote displays), whose OpenGL is Mesa's on the CPU. Asking OpenGL itself would load it,
// which costs more than the whole window where the answer is no.
bool display_may_accelerate(SDL_Window* window);

// Before SDL starts: the window system's errors come here first, and what SDL's own handler does
// not take goes on to the one there was before. SDL puts back the handler it found as it ends,
// before it closes the last of its connections, whose errors must still come here. Where there is
// no X11, nothing to do.
void hear_x_errors_first();

// The window is ours: the window system's errors about it once it is gone (BadWindow) no longer
// end the program, as Xlib's own handler would; any other error goes where it went before. Where
// SDL tells which window system it is (X11); elsewhere nothing to do.
void window_is_ours(SDL_Window* window);

}  // namespace host
