// The key help in the window, on a virtual X display: F1 calls it up over the picture and puts
// it away again, never reaching the program, and it never goes into an Alt+P screenshot; where
// the program has no players' keys there is no help and F1 is the program's.
#include <gtest/gtest.h>

#include <cstring>

#include "host/key_help.h"
#include "pc/machine.h"
#include "support/in_process_window.h"

namespace {

using namespace in_process;

constexpr uint32_t help_text = 0xC0C0C0u;

struct KeyHelp : OnDisplay {
    void open_with(const host::PadKeyMap& keys) {
        host::Options options;
        options.pad_keys = keys;
        host::WindowOptions own;
        own.scale = 1;
        own.renderer = host::WindowOptions::Renderer::software;
        own.screenshot_dir = folder.path.string();
        ASSERT_NO_FATAL_FAILURE(open(options, own));
        pc::Machine& m = pc::machine();
        m.mode = 0x13;
        std::memset(m.video.data(), 0, m.video.size());
        ++m.version;
        window->screen_changed(pc::screen());
        shown();
    }
};

// The game's default keys, as zorvane.kbd binds them.
host::PadKeyMap players_keys() {
    host::PadKeyMap keys;
    keys.start = host::key_spelt("Space");
    keys.players[0] = {host::key_spelt("A"), host::key_spelt("D"), host::key_spelt("LShift"), host::key_spelt("S"),
                       host::key_spelt("W")};
    keys.players[1] = {host::key_spelt("Left"), host::key_spelt("Right"), host::key_spelt("RShift"),
                       host::key_spelt("Down"), host::key_spelt("Up")};
    return keys;
}

TEST_F(KeyHelp, F1CallsItUpAndPutsItAwayAndTheProgramNeverGetsTheKey) {
    ASSERT_NO_FATAL_FAILURE(open_with(players_keys()));
    const Picture before = shown();
    EXPECT_EQ(count(before.rgb, help_text), 0);
    tap(SDL_SCANCODE_F1);
    const Picture help = shown();
    EXPECT_GT(count(help.rgb, help_text), 500) << "the players' keys listed over the picture";
    EXPECT_EQ(pumped(), Bytes{}) << "F1 is the host's while it has the help";
    // An Alt+P screenshot holds the screen alone.
    std::vector<uint32_t> pixels;
    ASSERT_NO_FATAL_FAILURE(screenshot(pixels));
    EXPECT_EQ(count(pixels, help_text), 0);
    tap(SDL_SCANCODE_F1);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(pumped(), Bytes{});
}

TEST_F(KeyHelp, WithoutPlayersKeysF1IsTheProgramsKey) {
    host::PadKeyMap start_and_back;
    start_and_back.start = host::key_spelt("Space");
    start_and_back.back = host::key_spelt("Esc");
    ASSERT_NO_FATAL_FAILURE(open_with(start_and_back));
    const Picture before = shown();
    tap(SDL_SCANCODE_F1);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(pumped(), (Bytes{0x3B, 0xBB}));
}

}  // namespace
