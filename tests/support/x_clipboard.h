// What the clipboard of an X display holds, asked of whoever owns it as a program pasting from it
// asks: through a connection and a window of the test's own.
#pragma once

#include <chrono>
#include <string>
#include <thread>

// Xlib's own names (None, Bool, Status ...) come last, after everything that may use them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace xvfb {

// The clipboard's text (UTF-8); "" when nobody owns it, or its owner gave no answer within `seconds`.
inline std::string clipboard_text(const std::string& display_name, double seconds = 5) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return "";
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom into = XInternAtom(display, "ZRV_PASTED", False);
    XConvertSelection(display, clipboard, utf8, into, window, CurrentTime);
    XFlush(display);
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < end) {
        if (!XPending(display)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        XEvent e;
        XNextEvent(display, &e);
        if (e.type != SelectionNotify) continue;
        answered = true;
        if (e.xselection.property == None) break;
        Atom type;
        int format;
        unsigned long count, left;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, into, 0, 1 << 16, True, AnyPropertyType, &type, &format, &count, &left,
                               &data) == Success &&
            data) {
            text.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return text;
}

}  // namespace xvfb
