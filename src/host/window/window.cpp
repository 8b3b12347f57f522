#include "host/window/window.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "host/key_feed.h"
#include "host/key_help.h"
#include "host/pacer.h"
#include "host/pad_keys.h"
#include "host/headless/png.h"
#include "host/present_stats.h"
#include "host/present_timing.h"
#include "host/real_time_wait.h"
#include "host/render.h"
#include "host/window/gpu_presenter.h"
#include "host/window/icon.h"
#include "host/window/layout.h"
#include "host/window/pads.h"
#include "host/window/presenter.h"
#include "host/window/scancodes.h"
#include "host/window/system.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int largest_forced_scale = 64;  // keeps the window size inside an int

// An open wait comes back now and then, so that the machine stays in charge of it.
constexpr auto open_wait_slice = milliseconds(250);
// Pumping the window system at every bus point would cost more than the program itself.
constexpr auto poll_interval = milliseconds(2);
// A screen copied faster than this is shown by the next copy or wait instead (in the window's
// own surface, which does not wait for the display).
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

// libwayland, which SDL asks first, says on standard error of its own that it finds no
// XDG_RUNTIME_DIR: beside the line that says there is no display it only puzzles. Only then is
// standard error closed to it, and only while SDL starts.
int start_video() {
    hear_x_errors_first();
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && *runtime && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return SDL_Init(SDL_INIT_VIDEO);
    std::fflush(stderr);
    const int kept = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (kept >= 0 && null >= 0) ::dup2(null, 2);
    const int started = SDL_Init(SDL_INIT_VIDEO);
    if (kept >= 0 && null >= 0) ::dup2(kept, 2);
    if (kept >= 0) ::close(kept);
    if (null >= 0) ::close(null);
    return started;
}

int whole_ms(Clock::duration d) {
    return static_cast<int>(std::chrono::duration_cast<milliseconds>(std::max<Clock::duration>(d, {})).count());
}

}  // namespace

struct WindowHost::Impl final : RealTime {
    Options options;
    WindowOptions own;  // the window's own options
    std::string program;
    std::string title;
    std::string player_note;  // " - player N" after it, in a lockstep
    std::string copyable;     // what Ctrl+C puts on the clipboard while a notice shows
    bool sdl_started = false;
    SDL_Window* window = nullptr;

    std::unique_ptr<Presenter> presenter;
    std::optional<PresentTiming> timing;  // for a presenter that waits for the display
    std::string path;                     // which one, for --stats

    KeyFeed keys;
    std::optional<PadKeys> pad_keys;
    std::optional<WindowPads> pads;

    Pacer pacer{0};
    PresentStats stats;
    bool ended_early = false;  // closed, or cut short: nobody is left to read a last screen
    pc::ScreenView screen{};   // the last one handed in
    bool have_screen = false;
    Clock::time_point last_poll;

    // While paused the machine's time stands still: its waits, and the pace, keep the time of
    // the run, which is real time less the time paused.
    bool paused = false;
    Clock::duration paused_total{};

    ~Impl() {
        pads.reset();
        presenter.reset();
        if (window) SDL_DestroyWindow(window);
        if (sdl_started) SDL_Quit();
    }

    // The title while the run's own screen shows; a notice's goes after the program's alone.
    std::string own_title() const { return title + player_note; }

    Clock::time_point run_now() const { return Clock::now() - paused_total; }
    // How the window keeps real time, for the wait every such host shares.
    Clock::time_point now() const override { return run_now(); }
    bool keys_waiting() const override { return keys.has_bytes(); }
    bool sleep_until(Clock::time_point deadline) override { return wait_until(deadline); }

    bool open(std::string& error) {
        auto fail = [&]() {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        };
        if (start_video() != 0) return fail();
        sdl_started = true;
        if (const std::string why = no_display(); !why.empty()) {
            error = "cannot open a window: " + why;
            return false;
        }
        for (Uint32 type : {SDL_MOUSEMOTION, SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_MOUSEWHEEL})
            SDL_EventState(type, SDL_IGNORE);
        SDL_StopTextInput();

        const int scale = own.scale > 0 ? std::min(own.scale, largest_forced_scale) : starting_scale();
        Uint32 flags = SDL_WINDOW_RESIZABLE;
        if (own.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window = SDL_CreateWindow(own_title().c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  picture_unit_width * scale, picture_unit_height * scale, flags);
        if (!window) return fail();
        window_is_ours(window);
        if (!open_presenter(error)) return false;
        if (options.icon) set_window_icon(window, options.icon());
        if (options.overlay) presenter->set_overlay(options.overlay());
        presenter->show_overlay(own.labels);
        // The players' keys as the key file has them, where the program has players' keys.
        std::vector<std::string> help = key_help_lines(options.pad_keys);
        keys.keep_help_key(!help.empty());
        presenter->set_help(std::move(help));
        presenter->show_black();
        if (options.pad_keys.presses_anything()) {
            pad_keys.emplace(keys, options.pad_keys, own.pad_player - 1);
            pads.emplace(*pad_keys);
        }
        return true;
    }

    // The GPU where it is accelerated (or asked for), else the window's own surface.
    bool open_presenter(std::string& error) {
        using Renderer = WindowOptions::Renderer;
        if (own.renderer != Renderer::software) {
            // Without a pace there is nothing to keep in step with: presents do not wait.
            const bool vsync = options.speed > 0;
            std::string why;
            if (auto gpu = GpuPresenter::open(window, vsync, own.renderer == Renderer::gpu, why)) {
                timing.emplace(gpu->refresh(), vsync);
                path = "gpu, " + gpu->name() + (vsync ? ", vsync" : "");
                presenter = std::move(gpu);
                return true;
            }
            if (own.renderer == Renderer::gpu) {
                error = "--renderer gpu: " + why;
                return false;
            }
        }
        // X11 takes the window's pixels straight from shared memory; going through a renderer
        // instead costs several times as much where it is done in software.
        if (std::string(SDL_GetCurrentVideoDriver()) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!SDL_GetWindowSurface(window)) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        presenter = std::make_unique<WindowPresenter>(window);
        path = "software";
        return true;
    }

    // ---- presents

    void present() {
        const auto start = Clock::now();
        if (!presenter->show(screen)) return;
        const auto end = Clock::now();
        if (timing) timing->presented(start, end);
        if (own.stats) stats.presented(end);
    }

    bool due() const { return have_screen && presenter->would_show(screen); }

    // A wait that lasts until `deadline` (the run's time) shows what is new, unless a present
    // that waits for the display would outlast it.
    void present_before(Clock::time_point deadline) {
        if (!due()) return;
        if (timing && !timing->fits(Clock::now(), deadline + paused_total, pacer.tolerance() * 3 / 4)) return;
        present();
    }

    // ---- keys

    void key_down(const SDL_KeyboardEvent& e) {
        // The Pause key is the host's: it never reaches the machine (nor has it a release).
        if (e.keysym.scancode == SDL_SCANCODE_PAUSE) {
            if (!e.repeat) toggle_pause();
            return;
        }
        switch (keys.down(set_one_key(e.keysym.scancode), (e.keysym.mod & KMOD_ALT) != 0, e.repeat != 0)) {
        case KeyFeed::Hotkey::fullscreen: toggle_fullscreen(); break;
        case KeyFeed::Hotkey::screenshot: screenshot(); break;
        case KeyFeed::Hotkey::overlay: presenter->show_overlay(!presenter->overlay_on()); break;
        case KeyFeed::Hotkey::help: presenter->show_help(!presenter->help_on()); break;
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
        const fs::path dir = own.screenshot_dir;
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

    // ---- pause

    void toggle_pause() {
        paused = !paused;
        keys.freeze(paused);
        presenter->set_paused(paused);
    }

    void check_pads(Clock::time_point now) {
        if (pad_keys && pad_keys->take_pause(now)) toggle_pause();
    }

    // How long a wait for events may sleep: no longer than until Start has been held long enough.
    int event_timeout(Clock::duration wanted) const {
        if (pad_keys)
            if (const auto due = pad_keys->pause_due()) wanted = std::min<Clock::duration>(wanted, *due - Clock::now() + milliseconds(1));
        return whole_ms(wanted);
    }

    // The machine stands still here, in the pump or the wait where the pause began: nothing is
    // handed in and no machine time passes until it goes on. The window lives on meanwhile.
    void stay_paused() {
        const auto began = Clock::now();
        while (paused) {
            if (have_screen && presenter->needs_present()) present();
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, std::max(1, event_timeout(open_wait_slice)))) {
                handle(e);
                while (SDL_PollEvent(&e)) handle(e);
            }
            check_pads(Clock::now());
        }
        paused_total += Clock::now() - began;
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
        default:
            if (pads) pads->handle(e, Clock::now());
            break;
        }
    }

    void poll() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        check_pads(Clock::now());
        if (paused) stay_paused();
        last_poll = Clock::now();
        // The surface shows a lost picture at once; a present that waits for the display waits
        // for the next wait of the machine.
        if (!timing && have_screen && presenter->needs_present()) present();
    }

    // A program that ends on its text screen leaves something to read there (the setup
    // program's listing, a failure): it stays until a key is pressed or the window is closed.
    void hold(const pc::ScreenView& screen) {
        const std::string held_title = title + " - press a key to close";
        SDL_SetWindowTitle(window, held_title.c_str());
        presenter->forget();
        presenter->show(screen);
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
                    presenter->show(screen);
                }
                break;
            default: break;
            }
        }
    }

    // Whether the program showed anything at all, and what it said meanwhile: a program that
    // ends having said something and shown nothing (its picture missing) says it in a box too.
    bool shown = false;
    std::vector<std::string> said;

    // A notice of the host's own; shown afresh when its text is new.
    std::vector<uint16_t> notice_text;
    std::string notice_note;
    NoticeEnd notice(const pc::ScreenView& screen, const std::string& note, milliseconds longest) {
        if (note != notice_note) {
            notice_note = note;
            SDL_SetWindowTitle(window, (title + " - " + note).c_str());
        }
        const std::vector<uint16_t> text(screen.text, screen.text + pc::text_columns * pc::text_rows);
        if (text != notice_text) {
            notice_text = text;
            presenter->forget();
            presenter->show(screen);
        }
        const auto deadline = Clock::now() + longest;
        for (;;) {
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, static_cast<int>(std::clamp<milliseconds>(left, milliseconds(0), open_wait_slice).count()))) {
                switch (e.type) {
                case SDL_QUIT: return NoticeEnd::closed;
                case SDL_KEYDOWN:
                    if (copied(e.key)) break;
                    if (!e.key.repeat) return NoticeEnd::key;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) return NoticeEnd::closed;
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        presenter->invalidate();
                        presenter->show(screen);
                    }
                    break;
                default: break;
                }
            }
            if (Clock::now() >= deadline) return NoticeEnd::time;
        }
    }

    // Ctrl+C, with something to copy: it goes on the clipboard, and the notice takes it for no key.
    bool copied(const SDL_KeyboardEvent& e) const {
        if (copyable.empty() || e.keysym.sym != SDLK_c || (e.keysym.mod & KMOD_CTRL) == 0) return false;
        if (!e.repeat) SDL_SetClipboardText(copyable.c_str());
        return true;
    }

    // The run's own screen takes the notice's place: the title goes back to the program's, and
    // what the notice offered to copy goes with it.
    void notice_gone() {
        if (notice_note.empty()) return;
        notice_note.clear();
        notice_text.clear();
        copyable.clear();
        SDL_SetWindowTitle(window, own_title().c_str());
        presenter->forget();
    }

    // Handles events until a key arrives (true) or the deadline, in the run's time, passes
    // (false); what is new is shown meanwhile.
    bool wait_until(Clock::time_point deadline) {
        for (;;) {
            if (keys.has_bytes()) return true;
            present_before(deadline);
            const auto now = run_now();
            if (now >= deadline) return false;
            const auto remaining = deadline - now;
            const int ms = event_timeout(std::min<Clock::duration>(remaining, open_wait_slice));
            if (ms >= 1) {
                SDL_Event e;
                if (SDL_WaitEventTimeout(&e, ms)) handle(e);
                poll();
            } else {
                std::this_thread::sleep_for(std::min<Clock::duration>(remaining, milliseconds(1)));
                check_pads(Clock::now());
                if (paused) stay_paused();
            }
        }
    }
};

WindowHost::WindowHost(const WindowOptions& own) : impl_(std::make_unique<Impl>()) { impl_->own = own; }
WindowHost::~WindowHost() = default;

bool WindowHost::start(const Options& options, std::string& error) {
    Impl& m = *impl_;
    m.options = options;
    m.program = options.program;
    m.title = options.title.empty() ? options.program : options.title;
    m.pacer = Pacer(options.speed);
    m.stats = PresentStats(std::max<Clock::duration>(milliseconds(100), 4 * m.pacer.period()));
    return m.open(error);
}

void WindowHost::pump(const pc::BusPoint&, pc::KeySink& keys) {
    Impl& m = *impl_;
    m.notice_gone();
    if (Clock::now() - m.last_poll >= poll_interval) m.poll();
    m.keys.hand_in(keys);
}

int64_t WindowHost::wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) {
    Impl& m = *impl_;
    m.poll();
    return wait_in_real_time(m, m.pacer, kind, at, until_ns, open_wait_slice);
}

void WindowHost::cut_short() { impl_->ended_early = true; }

std::chrono::steady_clock::duration WindowHost::time_paused() const { return impl_->paused_total; }

void WindowHost::screen_changed(const pc::ScreenView& screen) {
    impl_->screen = screen;
    impl_->have_screen = true;
}

void WindowHost::copied(const pc::ScreenView& screen, const pc::BusPoint&) {
    Impl& m = *impl_;
    m.shown = true;
    m.screen = screen;
    m.have_screen = true;
    const auto now = Clock::now();
    m.pacer.copied(now - m.paused_total);
    if (m.own.stats) m.stats.copied(now);
    if (m.timing) {
        m.timing->copied();
        if (m.timing->overdue(now)) m.present();
    } else if (now - m.presenter->last_present() >= present_interval || m.presenter->needs_present()) {
        m.present();
    }
}

// SDL draws the box on the display the window would have had; with none (its stand-in drivers
// only) there is nobody to see it.
void show_error_box(const std::string& title, const std::string& text) {
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!started && start_video() != 0) return;
    if (!no_display().empty()) {
        if (!started) SDL_Quit();
        return;
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, (title + " - error").c_str(), text.c_str(), nullptr);
    if (!started) SDL_Quit();
}

void WindowHost::diagnostic(const std::string& line) {
    Host::diagnostic(line);
    if (impl_->said.size() < 10) impl_->said.push_back(line);
}

Host::NoticeEnd WindowHost::show_notice(const pc::ScreenView& screen, const std::string& note, milliseconds longest) {
    return impl_->notice(screen, note, longest);
}

std::string WindowHost::how_a_wait_ends() const { return "Closing this window stops the wait."; }

std::string WindowHost::what_follows_the_end(std::chrono::seconds longest) const {
    return "This window closes in " + std::to_string(longest.count()) + " seconds, or at a key.";
}

// A hyphen as in the window's other titles: SDL leaves an X11 window's title as it was when the
// new one has a character the C locale lacks (an em dash).
void WindowHost::playing_as(int player) {
    Impl& m = *impl_;
    m.player_note = player == 0 ? " - watching" : " - player " + std::to_string(player);
    // Under a notice it waits for the run's own screen.
    if (m.window && m.notice_note.empty()) SDL_SetWindowTitle(m.window, m.own_title().c_str());
}

void WindowHost::offer_copy(const std::string& text) { impl_->copyable = text; }

void WindowHost::show_paused(bool paused) {
    Impl& m = *impl_;
    m.presenter->set_paused(paused);
    if (m.have_screen) m.present();
}

void WindowHost::finished(const pc::ScreenView& screen) {
    Impl& m = *impl_;
    if (m.own.stats) std::fprintf(stderr, "%s: %s (%s)\n", m.program.c_str(), m.stats.summary().c_str(), m.path.c_str());
    const bool text_left = screen.mode == 3 && text_screen_lines(screen).find_first_not_of(" \n") != std::string::npos;
    if (!m.shown && !text_left && !m.said.empty()) {
        std::string text;
        for (const std::string& line : m.said) text += (text.empty() ? "" : "\n") + line;
        show_error_box(m.title, text);
    }
    if (text_left && !m.own.no_hold && !m.ended_early) m.hold(screen);
}

}  // namespace host
