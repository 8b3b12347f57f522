// The composition root's overlay: the game's labels alone, told the computer's seat from the
// options, so that a real match's frame says "Computer" by the ship the computer flies.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/computer_players.h"
#include "app/option_table.h"
#include "app/overlays.h"
#include "app/programs.h"
#include "host/render.h"
#include "pc/machine.h"
#include "support/match_frame.h"

namespace {

int seat_of(std::vector<const char*> args) {
    args.insert(args.begin(), "zorvane");
    const app::Parsed parsed = app::parse_options(static_cast<int>(args.size()), args.data());
    EXPECT_EQ(parsed.error, "");
    return app::computer_against(parsed.options.computer);
}

// How wide the pixels of `colour` reach in the arena: a ship's label in the labels' small font.
int extent_in_arena(const host::PixelFrame& f, uint32_t colour) {
    int least = 320, most = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (f.argb[static_cast<size_t>(y * 320 + x)] == colour) least = std::min(least, x), most = std::max(most, x);
    return most < 0 ? 0 : most - least + 1;
}

TEST(Overlays, TheGameAloneCarriesLabelsWhoIsWhoByTheComputersSeat) {
    EXPECT_FALSE(app::overlay_for(app::zrvsetup_program, -1));
    EXPECT_FALSE(app::overlay_for(app::zrvintro_program, -1));

    constexpr uint32_t red = 0xFFFF0000u;  // player 2's labels
    const struct {
        std::vector<const char*> args;
        int seat;
        int player2_label;  // its width: "2", "Computer", "You"
    } cases[] = {
        {{}, -1, 3},
        {{"--computer", "2"}, 1, 33},
        {{"--computer", "1:hard"}, 0, 11},
        {{"--computer", "1", "--computer", "2"}, -1, 3},  // it plays itself: nobody is "You"
    };
    support::draw_a_match_frame();
    const pc::ScreenView screen = pc::screen();
    for (const auto& c : cases) {
        const int seat = seat_of(c.args);
        EXPECT_EQ(seat, c.seat);
        const host::MakeOverlay make = app::overlay_for(app::zorvane_program, seat);
        ASSERT_TRUE(make);
        const std::unique_ptr<host::Overlay> labels = make();
        const auto now = host::Overlay::Clock::now();
        labels->see(screen, now);
        host::PixelFrame frame;
        host::render_pixels(screen, false, frame);
        // Player 2's ship is red itself nowhere: what is red in the arena is its label.
        EXPECT_EQ(extent_in_arena(frame, red), 0);
        labels->draw(frame, now);
        EXPECT_EQ(extent_in_arena(frame, red), c.player2_label) << "seat " << c.seat;
    }
}

}  // namespace
