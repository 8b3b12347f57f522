/*
 * Asks the X server directly where X11 support is built in and the window is an X11 one.
 * x11_display returning null sends both questions to their fallback: SDL's own size, or a plain
 * yes.
 */
#include "host/window/system.h"

#include <initializer_list>

#ifdef ZRV_WITH_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace host {

#ifdef ZRV_WITH_X11
namespace {

Display* x11_display(SDL_Window* window, ::Window* x_window) {
    SDL_SysWMinfo info;
    // SDL reads the version to know the struct's layout, so it must be set before the call.
    SDL_VERSION(&info.version);
    // The subsystem is checked before info.x11 is read, as that is one member of a union.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    if (x_window) *x_window = info.info.x11.window;
    return info.info.x11.display;
}

}  // namespace
#endif

WindowSize window_real_size(SDL_Window* window) {
#ifdef ZRV_WITH_X11
    ::Window x_window = 0;
    if (Display* display = x11_display(window, &x_window)) {
        ::Window root;
        int x, y;
        unsigned width, height, border, depth;
        if (XGetGeometry(display, x_window, &root, &x, &y, &width, &height, &border, &depth))
            return {static_cast<int>(width), static_cast<int>(height)};
    }
#endif
    WindowSize size{0, 0};
    SDL_GetWindowSizeInPixels(window, &size.width, &size.height);
    return size;
}

// A GPU's X server offers its clients direct rendering: DRI3 or DRI2, or NVIDIA's own.
bool display_may_accelerate(SDL_Window* window) {
#ifdef ZRV_WITH_X11
    if (Display* display = x11_display(window, nullptr)) {
        for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
            int opcode, event, error;
            if (XQueryExtension(display, extension, &opcode, &event, &error)) return true;
        }
        return false;
    }
#endif
    (void)window;
    // Not a final yes: GpuPresenter::open still examines the renderer it gets.
    return true;
}

}  // namespace host
