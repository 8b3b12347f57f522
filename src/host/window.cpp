#include "window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "key_feed.h"
#include "pacer.h"
#include "png.h"
#include "render.h"
#include "window_layout.h"
#include "window_presenter.h"
#include "window_scancodes.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr int largest_forced_scale = 64;  // keeps the window size inside an int

// An open wait comes back now and then, so that the machine stays in charge of it.
constexpr auto open_wait_slice = milliseconds(250);
// Pumping the window system at every bus point would cost more than the program itself.
constexpr auto poll_interval = milliseconds(2);
constexpr int64_t longest_wait_ns = int64_t{86'400} * 1'000'000'000;
// A screen copied faster than this is shown by the next copy or wait instead.
constexpr auto present_interval = milliseconds(4);

int starting_scale() {
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 && SDL_GetDisplayBounds(0, &bounds) != 0) return 1;
    return default_scale(bounds.w, bounds.h);
}

// SDL falls back to drivers that show nothing when there is no display; a window nobody can
// see is no window, unless asked for by name.
std::string no_display() {
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver != "offscreen" && driver != "dummy") || (asked && driver == asked)) return "";
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"})
        if (const char* name = SDL_getenv(variable); name && *name)
            return std::string("the display \"") + name + "\" cannot be reached";
    return "no display (DISPLAY is not set)";
}

}  // namespace

struct WindowHost::Impl {
    Options options;
    std::string program;
    bool sdl_started = false;
    SDL_Window* window = nullptr;

    std::unique_ptr<WindowPresenter> presenter;

    KeyFeed keys;

    Pacer pacer{0};
    bool ended_early = false;  // closed, or cut short: nobody is left to read a last screen
    pc::ScreenView screen{};   // the last one handed in
    bool have_screen = false;
    Clock::time_point last_poll;

    ~Impl() {
        if (window) SDL_DestroyWindow(window);
        if (sdl_started) SDL_Quit();
    }

    bool open(std::string& error) {
        auto fail = [&]() {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        };
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail();
        sdl_started = true;
        if (const std::string why = no_display(); !why.empty()) {
            error = "cannot open a window: " + why;
            return false;
        }
        // X11 takes the window's pixels straight from shared memory; going through a renderer
        // instead costs several times as much where it is done in software.
        if (std::string(SDL_GetCurrentVideoDriver()) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        for (Uint32 type : {SDL_MOUSEMOTION, SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_MOUSEWHEEL})
            SDL_EventState(type, SDL_IGNORE);
        SDL_StopTextInput();

        const int scale = options.scale > 0 ? std::min(options.scale, largest_forced_scale) : starting_scale();
        Uint32 flags = SDL_WINDOW_RESIZABLE;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window = SDL_CreateWindow(program.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  picture_unit_width * scale, picture_unit_height * scale, flags);
        if (!window) return fail();
        if (!SDL_GetWindowSurface(window)) return fail();
        presenter = std::make_unique<WindowPresenter>(window);
        return true;
    }

    void show(const pc::ScreenView& screen) { presenter->show(screen); }

    // ---- keys

    void key_down(const SDL_KeyboardEvent& e) {
        switch (keys.down(set_one_key(e.keysym.scancode), (e.keysym.mod & KMOD_ALT) != 0, e.repeat != 0)) {
        case KeyFeed::Hotkey::fullscreen: toggle_fullscreen(); break;
        case KeyFeed::Hotkey::screenshot: screenshot(); break;
        case KeyFeed::Hotkey::none: break;
        }
    }

    void toggle_fullscreen() {
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        presenter->invalidate();
    }

    void screenshot() {
        namespace fs = std::filesystem;
        const fs::path dir = options.screenshot_dir;
        std::error_code ec;
        std::string path;
        for (int n = 1;; ++n) {
            char number[16];
            std::snprintf(number, sizeof number, "-%03d.png", n);
            path = (dir / (program + number)).string();
            if (!fs::exists(path, ec)) break;
        }
        std::string error;
        if (have_screen && write_screen_png(path, screen, &error))
            std::fprintf(stderr, "%s: screenshot %s\n", program.c_str(), path.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    }

    // ---- events

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            ended_early = true;
            throw pc::RunEnd{0, ""};
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: ended_early = true; throw pc::RunEnd{0, ""};
            case SDL_WINDOWEVENT_FOCUS_LOST: keys.release_all(); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: presenter->invalidate(); break;
            case SDL_WINDOWEVENT_EXPOSED: presenter->invalidate(); break;
            default: break;
            }
            break;
        case SDL_KEYDOWN: key_down(e.key); break;
        case SDL_KEYUP: keys.up(set_one_key(e.key.keysym.scancode)); break;
        default: break;
        }
    }

    void after_events() {
        if (presenter->needs_present() && have_screen) show(screen);
    }

    void poll() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        last_poll = Clock::now();
        after_events();
    }

    // A program that ends on its text screen leaves something to read there (the setup
    // program's listing, a failure): it stays until a key is pressed or the window is closed.
    void hold(const pc::ScreenView& screen) {
        const std::string title = program + " - press a key to close";
        SDL_SetWindowTitle(window, title.c_str());
        presenter->forget();
        show(screen);
        for (;;) {
            SDL_Event e;
            if (!SDL_WaitEventTimeout(&e, static_cast<int>(open_wait_slice.count()))) continue;
            switch (e.type) {
            case SDL_QUIT: return;
            case SDL_KEYDOWN:
                if (!e.key.repeat) return;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) return;
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    presenter->invalidate();
                    show(screen);
                }
                break;
            default: break;
            }
        }
    }

    // Handles events until a key arrives (true) or the deadline passes (false).
    bool wait_until(Clock::time_point deadline) {
        for (;;) {
            if (keys.has_bytes()) return true;
            const auto now = Clock::now();
            if (now >= deadline) return false;
            const auto remaining = deadline - now;
            const auto whole_ms = std::chrono::duration_cast<milliseconds>(std::min<Clock::duration>(remaining, open_wait_slice));
            if (whole_ms.count() >= 1) {
                SDL_Event e;
                if (SDL_WaitEventTimeout(&e, static_cast<int>(whole_ms.count()))) {
                    handle(e);
                    poll();
                }
            } else {
                std::this_thread::sleep_for(remaining);
            }
        }
    }
};

WindowHost::WindowHost() : impl_(std::make_unique<Impl>()) {}
WindowHost::~WindowHost() = default;

bool WindowHost::start(const Options& options, std::string& error) {
    Impl& m = *impl_;
    m.options = options;
    m.program = options.program;
    m.pacer = Pacer(options.speed);
    return m.open(error);
}

void WindowHost::pump(const pc::BusPoint&, pc::KeySink& keys) {
    Impl& m = *impl_;
    if (Clock::now() - m.last_poll >= poll_interval) m.poll();
    m.keys.hand_in(keys);
}

int64_t WindowHost::wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) {
    Impl& m = *impl_;
    m.poll();
    // A wait woken by input comes back at the time it was woken, which may be the time it began:
    // a recording names a bus point that shares its time with the one before by its step.
    if (m.keys.has_bytes()) return at.time_ns;
    if (m.have_screen) m.show(m.screen);
    const auto start = Clock::now();
    auto machine_time_now = [&]() {
        const int64_t elapsed = std::chrono::duration_cast<nanoseconds>(Clock::now() - start).count();
        return at.time_ns + elapsed;
    };
    switch (kind) {
    case pc::WaitKind::delay: {
        if (until_ns <= at.time_ns) return until_ns;
        // A wait longer than a day comes back after one, as if woken, to keep the clock in range.
        const int64_t length = std::min(until_ns - at.time_ns, longest_wait_ns);
        if (!m.wait_until(start + nanoseconds(length))) return at.time_ns + length;
        return std::min(machine_time_now(), until_ns);
    }
    case pc::WaitKind::pace: {
        const auto slot = m.pacer.next_slot();
        if (!slot) return until_ns;
        if (!m.wait_until(*slot)) return until_ns;
        // Woken by a key before the slot: the machine delivers it and asks again.
        return std::min(machine_time_now(), until_ns - 1);
    }
    case pc::WaitKind::input:
        m.wait_until(start + open_wait_slice);
        return at.time_ns;
    }
    return until_ns;
}

void WindowHost::cut_short() { impl_->ended_early = true; }

void WindowHost::screen_changed(const pc::ScreenView& screen) {
    impl_->screen = screen;
    impl_->have_screen = true;
}

void WindowHost::copied(const pc::ScreenView& screen, const pc::BusPoint&) {
    Impl& m = *impl_;
    m.screen = screen;
    m.have_screen = true;
    const auto now = Clock::now();
    m.pacer.copied(now);
    if (now - m.presenter->last_present() >= present_interval || m.presenter->needs_present()) m.show(screen);
}

void WindowHost::finished(const pc::ScreenView& screen) {
    Impl& m = *impl_;
    if (screen.mode == 3 && !m.options.no_hold && !m.ended_early &&
        text_screen_lines(screen).find_first_not_of(" \n") != std::string::npos)
        m.hold(screen);
}

}  // namespace host
