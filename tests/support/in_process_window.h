// The window host in this process on a virtual X display of the test's own, and what its
// window shows, read back from the X server: for tests that hand the window host SDL's own
// events and virtual game controllers, which only reach a window of the same process.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/window/window.h"
#include "support/folder.h"
#include "support/png_read.h"
#include "support/xvfb.h"

// Xlib's own names (None, Bool, Status ...) come last, after everything that may use them.
#include "support/window_picture.h"
#include <X11/Xatom.h>

namespace in_process {

using Bytes = std::vector<uint8_t>;

struct Keys final : pc::KeySink {
    Bytes bytes;
    void key_byte(uint8_t b) override { bytes.push_back(b); }
};

using xvfb::Picture;

// The window of this process (SDL numbers its windows from 1).
inline SDL_Window* sdl_window() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

inline bool x11_of(SDL_Window* window, Display*& display, ::Window& x_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    x_window = info.info.x11.window;
    return true;
}

// The window's pixels as the X server has them, at the window's real size.
inline Picture picture_of(SDL_Window* window) {
    Picture p;
    Display* display = nullptr;
    ::Window x_window = 0;
    if (!x11_of(window, display, x_window)) return p;
    XSync(display, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, x_window, &a)) return p;
    XImage* image = XGetImage(display, x_window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    if (!image) return p;
    p = xvfb::picture_of_image(image, a.width, a.height);
    XDestroyImage(image);
    return p;
}

// The window's icon as the window system has it (_NET_WM_ICON): width, height, then ARGB pixels.
inline std::vector<unsigned long> icon_of(SDL_Window* window) {
    std::vector<unsigned long> icon;
    Display* display = nullptr;
    ::Window x_window = 0;
    if (!x11_of(window, display, x_window)) return icon;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom name = XInternAtom(display, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display, x_window, name, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        icon.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return icon;
}

inline void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline void push_key(Uint32 type, SDL_Scancode sc, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// A key pressed and let go, with `mod` held through both.
inline void tap(SDL_Scancode key, Uint16 mod = KMOD_NONE) {
    push_key(SDL_KEYDOWN, key, mod);
    push_key(SDL_KEYUP, key, mod);
}

// How many of `pixels` (0xRRGGBB, anything above left out) are `colour`.
template <class Pixels>
int count(const Pixels& pixels, uint32_t colour) {
    int n = 0;
    for (uint32_t p : pixels) n += (p & 0xFFFFFFu) == colour;
    return n;
}

// A virtual game controller with the standard layout: its buttons and axes are SDL's own.
class Pad {
public:
    Pad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "virtual pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        joystick_ = index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr;
    }
    ~Pad() { unplug(); }
    bool plugged() const { return joystick_ != nullptr; }
    void button(SDL_GameControllerButton b, bool down) {
        if (joystick_) SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    }
    void stick(int16_t x) {
        if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, x);
    }
    void unplug() {
        if (!joystick_) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

// A virtual display for the window host of this test, which opens its window there.
class OnDisplay : public ::testing::Test {
protected:
    support::Folder folder{"in-process-window"};
    xvfb::VirtualDisplay display;
    std::unique_ptr<host::WindowHost> window;  // after the display: closed before it goes
    Keys keys;
    pc::BusPoint at{pc::BusKind::wait, 0, 0, 0};

    void SetUp() override {
        ASSERT_TRUE(xvfb::on_path("Xvfb") && xvfb::on_path("xdotool"))
            << "the window tests need Xvfb and xdotool (Debian: apt-get install xvfb xdotool)";
        std::string error;
        ASSERT_TRUE(display.start(folder.path, error)) << error;
        ::setenv("DISPLAY", display.name().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        // No window manager gives the window the keyboard: controllers are listened to all the same.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    void TearDown() override { window.reset(); }

    // A window host on the display, as a program's executable starts it. A display that turned
    // the window away under load gets another try or two. Callers stop at a failure here
    // (ASSERT_NO_FATAL_FAILURE): there is no window to go on with.
    void open(host::Options options, const host::WindowOptions& own = {}) {
        if (options.program.empty()) options.program = "zrvtest";
        std::string error;
        for (int attempt = 0; attempt < 3; ++attempt) {
            window = std::make_unique<host::WindowHost>(own);
            error.clear();
            if (window->start(options, error)) return;
            window.reset();
            pause_ms(200);
        }
        FAIL() << error;
    }
    // What the next bus point hands in (the host looks at the window system every few ms).
    Bytes pumped() {
        pause_ms(3);
        keys.bytes.clear();
        window->pump(at, keys);
        return keys.bytes;
    }
    // What the window shows after a short wait of the machine, in which it presents.
    Picture shown() {
        window->wait(pc::WaitKind::delay, at, at.time_ns + 60'000'000);
        at.time_ns += 60'000'000;
        return picture_of(sdl_window());
    }
    // The window's first Alt+P screenshot, taken now into the folder (the test gives it as the
    // window's screenshot_dir) and read back: 0xRRGGBB a pixel. Callers stop at a failure here
    // (ASSERT_NO_FATAL_FAILURE): there is no picture to look at.
    void screenshot(std::vector<uint32_t>& pixels) {
        tap(SDL_SCANCODE_P, KMOD_LALT);
        pumped();
        shown();
        Shot shot;
        ASSERT_TRUE(read_png((folder.path / "zrvtest-001.png").string(), shot));
        pixels.clear();
        for (size_t i = 0; i + 2 < shot.pixels.size(); i += 3)
            pixels.push_back(uint32_t{shot.pixels[i]} << 16 | uint32_t{shot.pixels[i + 1]} << 8 | shot.pixels[i + 2]);
    }
};

}  // namespace in_process
