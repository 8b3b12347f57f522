#include "host/window/system.h"

#include <initializer_list>
#include <mutex>
#include <vector>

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

// SDL wakes its own wait for events by sending the window an event from a second connection to
// the display; the last such event can reach the server after the window is gone, and the server's
// BadWindow about it comes back only as SDL closes that connection, where Xlib's own handler would
// print it and end the program with status 1. An error about a window of ours that is gone is
// nobody's to act on; any other goes to the handler there was before.
std::mutex our_windows_lock;
std::vector<::Window> our_windows;
XErrorHandler earlier_handler = nullptr;
bool handler_set = false;

int on_x_error(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) {
        std::lock_guard<std::mutex> lock(our_windows_lock);
        for (::Window w : our_windows)
            if (w == error->resourceid) return 0;
    }
    return earlier_handler ? earlier_handler(display, error) : 0;
}

}  // namespace
#endif

void hear_x_errors_first() {
#ifdef ZRV_WITH_X11
    std::lock_guard<std::mutex> lock(our_windows_lock);
    if (handler_set) return;
    handler_set = true;
    earlier_handler = XSetErrorHandler(on_x_error);
#endif
}

void window_is_ours(SDL_Window* window) {
#ifdef ZRV_WITH_X11
    ::Window x_window = 0;
    if (!x11_display(window, &x_window) || !x_window) return;
    std::lock_guard<std::mutex> lock(our_windows_lock);
    our_windows.push_back(x_window);
#else
    (void)window;
#endif
}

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
