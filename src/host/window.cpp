#include "window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "dac_colour.h"
#include "png.h"
#include "recorder.h"
#include "render.h"
#include "window_scancodes.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr int graphics_width = 320, graphics_height = 200;
// Mode 13h pixels are 1.2 times as tall as wide: 320x200 fills a 4:3 picture.
constexpr int area_width = 320, area_height = 240;
constexpr int largest_default_scale = 3;
constexpr int largest_forced_scale = 64;  // keeps the window size inside an int

// An open wait comes back now and then, so that the machine stays in charge of it.
constexpr auto open_wait_slice = milliseconds(250);
// Pumping the window system at every bus point would cost more than the program itself.
constexpr auto poll_interval = milliseconds(2);
// A screen copied faster than this is shown by the next copy or wait instead.
constexpr auto present_interval = milliseconds(4);

// The biggest picture area that fits: a whole multiple of 320x240, else any 4:3 rectangle.
SDL_Rect picture_area(int width, int height) {
    SDL_Rect r{0, 0, 0, 0};
    if (width <= 0 || height <= 0) return r;
    const int k = std::min(width / area_width, height / area_height);
    if (k >= 1) {
        r.w = area_width * k, r.h = area_height * k;
    } else if (static_cast<int64_t>(width) * 3 <= static_cast<int64_t>(height) * 4) {
        r.w = width, r.h = width * 3 / 4;
    } else {
        r.w = height * 4 / 3, r.h = height;
    }
    r.x = (width - r.w) / 2, r.y = (height - r.h) / 2;
    return r;
}

int default_scale() {
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 && SDL_GetDisplayBounds(0, &bounds) != 0) return 1;
    const int fits = std::min(bounds.w / area_width, bounds.h / area_height);
    return std::clamp(fits, 1, largest_default_scale);
}

uint32_t argb(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

}  // namespace

struct WindowHost::Impl {
    Options options;
    std::string program;
    bool sdl_started = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* graphics_texture = nullptr;  // 320x200
    SDL_Texture* text_texture = nullptr;      // 640x400
    SDL_Texture* shown_texture = nullptr;     // the one that holds the picture on show
    SDL_Rect area{};
    bool have_shown = false;
    uint64_t shown_version = 0;
    bool needs_present = true;  // the window lost its picture (exposed, resized)
    std::array<uint32_t, 256> colours{};
    RgbImage text_image;

    std::vector<uint8_t> pending;       // bytes waiting for the next pump
    std::array<bool, 256> down{};       // keys reported down, by make code (+128 if extended)
    std::array<bool, SDL_NUM_SCANCODES> kept{};  // keys taken by the host (Alt+Enter, Alt+P)

    Recorder recorder;
    bool recording = false;

    nanoseconds period{0};  // real time between copies; 0 = no pace
    bool have_last_copy = false;
    Clock::time_point last_copy, last_poll, last_present;

    ~Impl() {
        if (graphics_texture) SDL_DestroyTexture(graphics_texture);
        if (text_texture) SDL_DestroyTexture(text_texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (sdl_started) SDL_Quit();
    }

    bool open(std::string& error) {
        auto fail = [&]() {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        };
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail();
        sdl_started = true;
        for (Uint32 type : {SDL_MOUSEMOTION, SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_MOUSEWHEEL})
            SDL_EventState(type, SDL_IGNORE);
        SDL_StopTextInput();

        const int scale = options.scale > 0 ? std::min(options.scale, largest_forced_scale) : default_scale();
        Uint32 flags = SDL_WINDOW_RESIZABLE;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window = SDL_CreateWindow(program.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  area_width * scale, area_height * scale, flags);
        if (!window) return fail();
        // No vsync: the machine keeps its own pace, which is not the display's.
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer) return fail();
        graphics_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             graphics_width, graphics_height);
        text_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         text_pixel_width, text_pixel_height);
        if (!graphics_texture || !text_texture) return fail();
        pending.reserve(64);
        layout();
        present();
        return true;
    }

    void layout() {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) SDL_GetWindowSize(window, &w, &h);
        area = picture_area(w, h);
        needs_present = true;
    }

    // ---- the picture

    void update_texture(const pc::ScreenView& screen) {
        void* pixels = nullptr;
        int pitch = 0;
        if (screen.mode == 0x13) {
            for (int i = 0; i < 256; ++i) {
                const auto c = shown_colour(screen.dac[i]);
                colours[i] = argb(c[0], c[1], c[2]);
            }
            if (SDL_LockTexture(graphics_texture, nullptr, &pixels, &pitch) != 0) return;
            for (int y = 0; y < graphics_height; ++y) {
                auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
                const uint8_t* in = screen.video + y * graphics_width;
                for (int x = 0; x < graphics_width; ++x) out[x] = colours[in[x]];
            }
            SDL_UnlockTexture(graphics_texture);
            shown_texture = graphics_texture;
        } else {
            text_image = render_screen(screen, true);
            if (SDL_LockTexture(text_texture, nullptr, &pixels, &pitch) != 0) return;
            const uint8_t* in = text_image.rgb.data();
            for (int y = 0; y < text_pixel_height; ++y) {
                auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
                for (int x = 0; x < text_pixel_width; ++x, in += 3) out[x] = argb(in[0], in[1], in[2]);
            }
            SDL_UnlockTexture(text_texture);
            shown_texture = text_texture;
        }
    }

    void present() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (shown_texture) SDL_RenderCopy(renderer, shown_texture, nullptr, &area);
        SDL_RenderPresent(renderer);
        needs_present = false;
        last_present = Clock::now();
    }

    // Shows the screen if it changed or the window needs its picture again.
    void show(const pc::ScreenView& screen) {
        const bool changed = !have_shown || screen.version != shown_version;
        if (changed) {
            update_texture(screen);
            have_shown = true;
            shown_version = screen.version;
        }
        if (changed || needs_present) present();
    }

    // ---- keys

    void send(SetOneKey key, bool release) {
        uint8_t bytes[2];
        const int n = set_one_bytes(key, release, bytes);
        pending.insert(pending.end(), bytes, bytes + n);
    }

    static int slot(SetOneKey key) { return key.make + (key.extended ? 128 : 0); }

    void key_down(const SDL_KeyboardEvent& e) {
        const SDL_Scancode sc = e.keysym.scancode;
        if (sc < 0 || sc >= SDL_NUM_SCANCODES || kept[sc]) return;
        const bool alt = (e.keysym.mod & KMOD_ALT) != 0;
        if (alt && !e.repeat && sc == SDL_SCANCODE_RETURN) {
            kept[sc] = true;
            toggle_fullscreen();
            return;
        }
        if (alt && !e.repeat && sc == SDL_SCANCODE_P) {
            kept[sc] = true;
            screenshot();
            return;
        }
        const SetOneKey key = set_one_key(sc);
        if (key.make == 0) return;
        down[slot(key)] = true;
        send(key, false);  // a repeat is the keyboard's typematic: the make again
    }

    void key_up(const SDL_KeyboardEvent& e) {
        const SDL_Scancode sc = e.keysym.scancode;
        if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
        if (kept[sc]) {
            kept[sc] = false;
            return;
        }
        const SetOneKey key = set_one_key(sc);
        if (key.make == 0 || !down[slot(key)]) return;
        down[slot(key)] = false;
        send(key, true);
    }

    // Keys held while the window loses the keyboard would otherwise stay down for the program.
    void release_all() {
        for (int i = 0; i < 256; ++i) {
            if (!down[i]) continue;
            down[i] = false;
            send(SetOneKey{static_cast<uint8_t>(i & 0x7F), i >= 128}, true);
        }
        kept.fill(false);
    }

    void toggle_fullscreen() {
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        layout();
    }

    void screenshot() {
        namespace fs = std::filesystem;
        const fs::path dir = options.screenshot_dir;
        std::error_code ec;
        std::string path;
        for (int n = 1;; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "zorvane-%03d.png", n);
            path = (dir / name).string();
            if (!fs::exists(path, ec)) break;
        }
        std::string error;
        if (write_screen_png(path, pc::screen(), &error))
            std::fprintf(stderr, "%s: screenshot %s\n", program.c_str(), path.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    }

    // ---- events

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
            throw pc::RunEnd{0, ""};
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: throw pc::RunEnd{0, ""};
            case SDL_WINDOWEVENT_FOCUS_LOST: release_all(); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: layout(); break;
            case SDL_WINDOWEVENT_EXPOSED: needs_present = true; break;
            default: break;
            }
            break;
        case SDL_KEYDOWN: key_down(e.key); break;
        case SDL_KEYUP: key_up(e.key); break;
        default: break;
        }
    }

    void after_events() {
        if (needs_present) show(pc::screen());
    }

    void poll() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        last_poll = Clock::now();
        after_events();
    }

    // Handles events until a key arrives (true) or the deadline passes (false).
    bool wait_until(Clock::time_point deadline) {
        for (;;) {
            if (!pending.empty()) return true;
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
    m.program = options.program.empty() ? "Zorvane" : options.program;
    if (options.speed > 0) {
        const double ns = 1e9 / options.speed;
        m.period = nanoseconds(ns >= 1.0 ? (ns < 1e12 ? static_cast<int64_t>(ns) : int64_t{1000000000000}) : 1);
    }
    if (!options.record.empty()) {
        if (!m.recorder.open(options.record, &error)) return false;
        m.recording = true;
    }
    return m.open(error);
}

void WindowHost::pump(const pc::BusPoint& at, pc::KeySink& keys) {
    Impl& m = *impl_;
    if (Clock::now() - m.last_poll >= poll_interval) m.poll();
    for (uint8_t b : m.pending) {
        keys.key_byte(b);
        if (m.recording) m.recorder.byte(at, b);
    }
    m.pending.clear();
}

int64_t WindowHost::wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) {
    Impl& m = *impl_;
    m.poll();
    if (!m.pending.empty()) return kind == pc::WaitKind::input ? at.time_ns : std::min(at.time_ns, until_ns);
    m.show(pc::screen());
    const auto start = Clock::now();
    auto machine_time_now = [&]() {
        const int64_t elapsed = std::chrono::duration_cast<nanoseconds>(Clock::now() - start).count();
        return at.time_ns + elapsed;
    };
    switch (kind) {
    case pc::WaitKind::delay: {
        if (until_ns <= at.time_ns) return until_ns;
        if (!m.wait_until(start + nanoseconds(until_ns - at.time_ns))) return until_ns;
        return std::min(machine_time_now(), until_ns);
    }
    case pc::WaitKind::pace: {
        if (m.period.count() == 0 || !m.have_last_copy) return until_ns;
        if (!m.wait_until(m.last_copy + m.period)) return until_ns;
        // Woken by a key before the slot: the machine delivers it and asks again.
        return std::max(at.time_ns, std::min(machine_time_now(), until_ns - 1));
    }
    case pc::WaitKind::input:
        m.wait_until(start + open_wait_slice);
        return at.time_ns;
    }
    return until_ns;
}

void WindowHost::copied(const pc::ScreenView& screen, const pc::BusPoint&) {
    Impl& m = *impl_;
    const auto now = Clock::now();
    if (m.period.count() > 0) {
        // Copies keep to their schedule while they are only a little late, so that waking up
        // late does not slow the pace; a copy later than that starts a new schedule, so that a
        // slow stretch is not made up by a burst.
        const auto tolerance = std::min<Clock::duration>(m.period / 4, milliseconds(2));
        const auto slot = m.last_copy + m.period;
        if (!m.have_last_copy || now > slot + tolerance)
            m.last_copy = now;
        else
            m.last_copy = slot;
        m.have_last_copy = true;
    }
    if (now - m.last_present >= present_interval || m.needs_present) m.show(screen);
}

void WindowHost::finished(const pc::ScreenView&) {}

}  // namespace host
