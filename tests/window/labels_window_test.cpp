// The labels in the window, on a virtual X display: over a frame of the real game, on by
// default, off with --no-labels, turned over by Alt+L, and never in an Alt+P screenshot.
#include <gtest/gtest.h>

#include "app/overlays.h"
#include "app/programs.h"
#include "pc/machine.h"
#include "support/in_process_window.h"
#include "support/match_frame.h"

namespace {

using namespace in_process;

constexpr uint32_t player1 = 0x79BEF7u;  // the title's sky blue (30, 47, 61)
constexpr uint32_t player2 = 0xFF0000u;  // and its red (63, 0, 0)

struct Labelled : OnDisplay {
    void open_on_a_match(bool labels) {
        host::WindowOptions own;
        own.scale = 1;
        own.labels = labels;
        own.renderer = host::WindowOptions::Renderer::software;
        own.screenshot_dir = folder.path.string();
        host::Options options;
        options.overlay = app::overlay_for(app::zorvane_program, -1);
        ASSERT_NO_FATAL_FAILURE(open(options, own));
        support::draw_a_match_frame();
        window->screen_changed(pc::screen());
        shown();
    }
};

TEST_F(Labelled, OnByDefaultAndAltLTurnsThemOffAndOnAgain) {
    ASSERT_NO_FATAL_FAILURE(open_on_a_match(true));
    const Picture on = shown();
    EXPECT_GT(count(on.rgb, player1), 5) << "the number 1 beside player 1's ship";
    EXPECT_GT(count(on.rgb, player2), 5);
    tap(SDL_SCANCODE_L, KMOD_LALT);
    const Picture off = shown();
    EXPECT_EQ(count(off.rgb, player1), 0);
    EXPECT_EQ(count(off.rgb, player2), 0);
    EXPECT_EQ(pumped(), Bytes{}) << "Alt+L is the host's own: the program never gets the L";
    tap(SDL_SCANCODE_L, KMOD_LALT);
    EXPECT_EQ(shown(), on);
}

TEST_F(Labelled, NoLabelsLeavesThemOff) {
    ASSERT_NO_FATAL_FAILURE(open_on_a_match(false));
    const Picture off = shown();
    EXPECT_EQ(count(off.rgb, player1), 0);
    EXPECT_EQ(count(off.rgb, player2), 0);
    tap(SDL_SCANCODE_L, KMOD_LALT);
    EXPECT_GT(count(shown().rgb, player1), 5) << "Alt+L turns them on";
}

TEST_F(Labelled, AScreenshotHoldsTheScreenAloneWithoutThem) {
    ASSERT_NO_FATAL_FAILURE(open_on_a_match(true));
    EXPECT_GT(count(shown().rgb, player1), 5);
    std::vector<uint32_t> pixels;
    ASSERT_NO_FATAL_FAILURE(screenshot(pixels));
    EXPECT_EQ(count(pixels, player1), 0);
    EXPECT_EQ(count(pixels, player2), 0);
}

}  // namespace
