// The pause in the window host, on a virtual X display: the machine stands where it was (no
// machine time passes, nothing is handed in) while the window shows the picture dimmed with
// "Paused" over it; the same key goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "pc/machine.h"
#include "support/in_process_window.h"

namespace {

using namespace in_process;
using Clock = std::chrono::steady_clock;

struct Pausing : OnDisplay {
    ::Window x_window = 0;
    void SetUp() override {
        OnDisplay::SetUp();
        pc::Machine& m = pc::machine();
        m.mode = 0x13;
        m.video.fill(1);
        m.dac.fill(pc::RGB{0, 0, 0});
        m.dac[1] = {40, 20, 60};
        ++m.version;
        host::Options o;
        host::WindowOptions w;
        w.scale = 1;
        o.pad_keys.start = host::key_spelt("Space");
        ASSERT_NO_FATAL_FAILURE(open(o, w));
        window->screen_changed(pc::screen());
        Display* display = nullptr;
        ASSERT_TRUE(x11_of(sdl_window(), display, x_window));
    }
};

// Paused in the middle of a delay: the delay lasts its machine time and no more, however long
// the pause, and the window shows the paused picture meanwhile.
TEST_F(Pausing, NoMachineTimePassesWhilePaused) {
    Picture during;
    std::thread other([&] {
        pause_ms(100);
        push_key(SDL_KEYDOWN, SDL_SCANCODE_PAUSE);
        pause_ms(500);
        during = xvfb::picture_of(display.name(), x_window);  // through a connection of its own
        push_key(SDL_KEYDOWN, SDL_SCANCODE_PAUSE);
    });
    const auto start = Clock::now();
    at.time_ns = 5'000'000'000;
    const int64_t reached = window->wait(pc::WaitKind::delay, at, at.time_ns + 300'000'000);
    const auto took = Clock::now() - start;
    other.join();
    EXPECT_EQ(reached, at.time_ns + 300'000'000) << "the delay's own length in machine time";
    EXPECT_GE(took, std::chrono::milliseconds(300 + 450));
    EXPECT_GT(window->time_paused(), std::chrono::milliseconds(0));
    EXPECT_LT(window->time_paused(), took);

    // The picture (entry 1 everywhere) at half its brightness, with white letters in the middle.
    ASSERT_EQ(during.width, 320);
    EXPECT_EQ(during.at(5, 5), 0x512879u) << "(40, 20, 60) shows as (162, 81, 243), halved";
    int white = 0;
    for (uint32_t p : during.rgb) white += p == 0xFFFFFFu;
    EXPECT_GT(white, 200);
    // Gone on, the picture is the screen's again.
    window->wait(pc::WaitKind::delay, at, at.time_ns + 20'000'000);
    EXPECT_EQ(picture_of(sdl_window()).at(5, 5), 0xA251F3u);
}

// Paused at a bus point, the machine gets nothing until it goes on; a key pressed meanwhile is
// not pressed for the program, one let go is let go.
TEST_F(Pausing, APausedPumpHandsInNothingNew) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_W);
    EXPECT_EQ(pumped(), Bytes{0x11});
    std::atomic<bool> gone_on{false};
    std::thread other([&] {
        pause_ms(200);
        push_key(SDL_KEYDOWN, SDL_SCANCODE_A);  // pressed and let go while paused
        push_key(SDL_KEYUP, SDL_SCANCODE_A);
        push_key(SDL_KEYUP, SDL_SCANCODE_W);    // held from before
        push_key(SDL_KEYDOWN, SDL_SCANCODE_S);  // pressed while paused, held on after
        pause_ms(200);
        gone_on = true;
        push_key(SDL_KEYDOWN, SDL_SCANCODE_PAUSE);
    });
    push_key(SDL_KEYDOWN, SDL_SCANCODE_PAUSE);
    const Bytes bytes = pumped();
    other.join();
    EXPECT_TRUE(gone_on) << "the pump came back while paused";
    EXPECT_EQ(bytes, Bytes{0x91}) << "only W's release";
    push_key(SDL_KEYUP, SDL_SCANCODE_S);
    EXPECT_EQ(pumped(), Bytes{});
}

// Start held for a second pauses, and held for a second again goes on; Space, which Start
// presses, was let go while paused and is let go for the program after.
TEST_F(Pausing, StartHeldForASecondOnAControllerPausesAndGoesOn) {
    Pad pad;
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    pumped();
    pad.button(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(pumped(), Bytes{0x39});
    std::thread other([&] {
        pause_ms(1400);
        pad.button(SDL_CONTROLLER_BUTTON_START, false);
        pause_ms(200);
        pad.button(SDL_CONTROLLER_BUTTON_START, true);
        pause_ms(1100);
        pad.button(SDL_CONTROLLER_BUTTON_START, false);
    });
    const auto start = Clock::now();
    const int64_t reached = window->wait(pc::WaitKind::delay, at, at.time_ns + 1'500'000'000);
    const auto took = Clock::now() - start;
    other.join();
    // Paused once Start was held a second, before the delay's 1.5 s were out, and on again once
    // it was held a second more, after its 0.2 s let go. Space's release, there as it goes on,
    // wakes the delay at the machine time it was paused at.
    EXPECT_GE(reached - at.time_ns, 1'000'000'000);
    EXPECT_LT(reached - at.time_ns, 1'500'000'000);
    EXPECT_GT(window->time_paused(), std::chrono::milliseconds(1200));
    EXPECT_LT(window->time_paused(), took);
    EXPECT_GT(took, std::chrono::milliseconds(2400));
    EXPECT_EQ(pumped(), Bytes{0xB9});
}

}  // namespace
