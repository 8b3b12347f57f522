/*
 * Asks the X server for the window's size in builds with X11 support, and falls back to SDL's
 * answer otherwise.
 */
#include "window_size.h"

#ifdef ZRV_WITH_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace host {

WindowSize window_real_size(SDL_Window* window) {
#ifdef ZRV_WITH_X11
    SDL_SysWMinfo info;
    // SDL reads this version before filling the struct, so it must be set first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        ::Window root;
        int x, y;
        unsigned width, height, border, depth;
        if (XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height, &border, &depth))
            return {static_cast<int>(width), static_cast<int>(height)};
    }
#endif
    WindowSize size{0, 0};
    SDL_GetWindowSizeInPixels(window, &size.width, &size.height);
    return size;
}

}  // namespace host
