// The window host in this process, on SDL's offscreen driver: keys pushed as SDL events come
// out as set-1 bytes, the picture lands in the window's pixels, and waits keep real time.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "host/window/window.h"
#include "pc/machine.h"
#include "support/png_read.h"

// SDL's video drivers keep memory they never give back (EGL, D-Bus), in libraries unloaded by
// the time a leak checker looks, so it cannot tell theirs from ours: in a build with one, this
// test program leaves leaks alone. The window host itself owns nothing by hand.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

struct Keys : pc::KeySink {
    Bytes bytes;
    void key_byte(uint8_t b) override { bytes.push_back(b); }
};

class WindowHostTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("zrv-window-host-" + std::to_string(::getpid()));
    host::WindowHost window{own()};
    host::WindowOptions own() const {
        host::WindowOptions o;
        o.scale = 1;
        o.screenshot_dir = dir.string();
        return o;
    }
    Keys keys;
    pc::BusPoint at{pc::BusKind::wait, 0, 0, 0};

    void SetUp() override {
        fs::create_directories(dir);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        pc::Machine& m = pc::machine();
        m.mode = 0x13;
        m.video.fill(1);
        m.dac.fill(pc::RGB{0, 0, 0});
        m.dac[1] = {63, 0, 0};
        m.dac[2] = {0, 63, 0};
        ++m.version;
        host::Options options;
        options.program = "zrvtest";
        std::string error;
        ASSERT_TRUE(window.start(options, error)) << error;
        window.screen_changed(pc::screen());  // as the machine hands it at a bus point
    }
    void TearDown() override { fs::remove_all(dir); }

    static void key(Uint32 type, SDL_Scancode sc, Uint16 mod = KMOD_NONE, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void window_event(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    // What the next bus point hands in (the host looks at the window system every few ms).
    Bytes pumped() {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        keys.bytes.clear();
        window.pump(at, keys);
        return keys.bytes;
    }
    static SDL_Surface* surface() {
        for (Uint32 id = 1; id < 16; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id)) return SDL_GetWindowSurface(w);
        return nullptr;
    }
    static uint32_t rgb_at(int x, int y) {
        SDL_Surface* s = surface();
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        uint8_t r, g, b;
        SDL_GetRGB(reinterpret_cast<const uint32_t*>(row)[x], s->format, &r, &g, &b);
        return static_cast<uint32_t>(r << 16 | g << 8 | b);
    }
};

TEST_F(WindowHostTest, KeysBecomeMakeAndBreakBytes) {
    key(SDL_KEYDOWN, SDL_SCANCODE_A);
    key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, true);  // typematic
    key(SDL_KEYUP, SDL_SCANCODE_A);
    key(SDL_KEYDOWN, SDL_SCANCODE_UP);
    key(SDL_KEYUP, SDL_SCANCODE_UP);
    key(SDL_KEYDOWN, SDL_SCANCODE_LGUI);  // no such key on the machine's keyboard
    key(SDL_KEYUP, SDL_SCANCODE_LGUI);
    key(SDL_KEYUP, SDL_SCANCODE_B);       // a release of a key never reported down
    EXPECT_EQ(pumped(), (Bytes{0x1E, 0x1E, 0x9E, 0xE0, 0x48, 0xE0, 0xC8}));
}

TEST_F(WindowHostTest, LosingTheKeyboardReleasesWhatIsHeld) {
    key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
    key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, KMOD_LSHIFT);
    key(SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_LSHIFT);
    key(SDL_KEYUP, SDL_SCANCODE_Q, KMOD_LSHIFT);
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(pumped(), (Bytes{0x2A, 0xE0, 0x4D, 0x10, 0x90, 0xAA, 0xE0, 0xCD}));
    // the keys' own releases come later, when the window has them again: already said
    key(SDL_KEYUP, SDL_SCANCODE_LSHIFT);
    key(SDL_KEYUP, SDL_SCANCODE_RIGHT);
    EXPECT_EQ(pumped(), Bytes{});
}

TEST_F(WindowHostTest, AltEnterAndAltPStayWithTheHost) {
    key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
    key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT, true);
    key(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
    key(SDL_KEYDOWN, SDL_SCANCODE_P, KMOD_LALT);
    key(SDL_KEYUP, SDL_SCANCODE_P, KMOD_LALT);
    key(SDL_KEYDOWN, SDL_SCANCODE_P, KMOD_LALT);
    key(SDL_KEYUP, SDL_SCANCODE_LALT);
    key(SDL_KEYUP, SDL_SCANCODE_P);  // Alt let go first: P's release stays with the host too
    key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    EXPECT_EQ(pumped(), (Bytes{0x38, 0xB8, 0x1C}));

    Shot first, second;
    ASSERT_TRUE(read_png((dir / "zrvtest-001.png").string(), first));
    ASSERT_TRUE(read_png((dir / "zrvtest-002.png").string(), second));
    EXPECT_FALSE(fs::exists(dir / "zrvtest-003.png"));
    ASSERT_TRUE(first.indexed);
    EXPECT_EQ(first.at(0, 0), 1);
    EXPECT_EQ(first.palette[1], (std::array<uint8_t, 3>{255, 0, 0}));
}

TEST_F(WindowHostTest, ClosingTheWindowEndsTheRun) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    try {
        window.wait(pc::WaitKind::input, at, INT64_MAX);
        FAIL() << "the run goes on";
    } catch (const pc::RunEnd& end) {
        EXPECT_EQ(end.status, 0);
        EXPECT_EQ(end.reason, "");
    }
}

TEST_F(WindowHostTest, CopiesReachTheWindowScaledAndCentred) {
    pc::Machine& m = pc::machine();
    m.video[0] = 2;  // the top left pixel green
    ++m.version;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // copies closer together than this wait for the next
    window.copied(pc::screen(), at);
    EXPECT_EQ(rgb_at(0, 0), 0x00FF00u);
    EXPECT_EQ(rgb_at(1, 0), 0xFF0000u);
    EXPECT_EQ(rgb_at(319, 239), 0xFF0000u);

    // A bigger window: one 320x240 picture in the middle, black around.
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) SDL_SetWindowSize(w, 500, 400);
    pumped();
    ASSERT_EQ(surface()->w, 500);
    EXPECT_EQ(rgb_at(0, 0), 0u);
    EXPECT_EQ(rgb_at(89, 80), 0u);
    EXPECT_EQ(rgb_at(90, 80), 0x00FF00u);
    EXPECT_EQ(rgb_at(409, 319), 0xFF0000u);
    EXPECT_EQ(rgb_at(410, 319), 0u);
    EXPECT_EQ(rgb_at(409, 320), 0u);
}

TEST_F(WindowHostTest, DelayWaitsRealTimeUnlessAKeyComes) {
    const auto start = Clock::now();
    EXPECT_EQ(window.wait(pc::WaitKind::delay, at, 40'000'000), 40'000'000);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));

    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    });
    const auto woken = Clock::now();
    const int64_t reached = window.wait(pc::WaitKind::delay, at, 2'000'000'000);
    typist.join();
    EXPECT_LT(Clock::now() - woken, std::chrono::milliseconds(1000));
    EXPECT_GE(reached, 25'000'000);
    EXPECT_LT(reached, 2'000'000'000);
    EXPECT_EQ(pumped(), Bytes{0x39});
}

// The bus point after it then shares the wait's time: a recording tells the two apart by step.
TEST_F(WindowHostTest, ATimedWaitWithAKeyAlreadyThereComesBackAtOnceAtItsOwnTime) {
    at.time_ns = 500'000'000;
    key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    EXPECT_EQ(window.wait(pc::WaitKind::delay, at, 900'000'000), at.time_ns);
    EXPECT_EQ(pumped(), Bytes{0x39});
    key(SDL_KEYUP, SDL_SCANCODE_SPACE);
    EXPECT_EQ(window.wait(pc::WaitKind::pace, at, 900'000'000), at.time_ns);
    EXPECT_EQ(pumped(), Bytes{0xB9});
}

TEST_F(WindowHostTest, OpenWaitKeepsMachineTime) {
    at.time_ns = 123'456'789;
    key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    const auto start = Clock::now();
    EXPECT_EQ(window.wait(pc::WaitKind::input, at, INT64_MAX), at.time_ns);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));  // the key was there already
    EXPECT_EQ(pumped(), Bytes{0x39});
    EXPECT_EQ(window.wait(pc::WaitKind::input, at, INT64_MAX), at.time_ns);  // nothing: a slice, then back
}

// 70 copies a second, kept on schedule however late each wake-up is.
TEST_F(WindowHostTest, PaceHoldsSeventyCopiesASecond) {
    constexpr int copies = 36;
    const int64_t period = 1'000'000'000 / 70;
    const auto start = Clock::now();
    for (int i = 0; i < copies; ++i) {
        at.time_ns = i * period;
        if (i > 0) {
            EXPECT_EQ(window.wait(pc::WaitKind::pace, at, at.time_ns), at.time_ns);
        }
        window.copied(pc::screen(), at);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("35 periods of the pace in %.3f s (0.500 s due)\n", seconds);
    EXPECT_GT(seconds, 0.49);  // never ahead of its schedule
    EXPECT_LT(seconds, 5.0);
}

}  // namespace
