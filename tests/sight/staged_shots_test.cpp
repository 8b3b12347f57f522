// Shells and blasts on frames the test sets up and the game draws itself: at each of the view's
// scales, beside the arena's edge and beside each other, sight sees each one once, where it was
// drawn, and nothing that was not drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/game.h"
#include "game/pictures.h"
#include "game/scaled.h"
#include "graph/ptrgraph.h"
#include "sight/scene.h"
#include "support/null_host.h"

namespace {

using namespace zorvane;

struct Shot {
    int x, y;     // its centre on the screen, as the game places it
    bool burst;   // a blast; otherwise a shell in flight
};

struct Place { double x, y; };

// One frame of a match: the two ships `apart` world units apart along a row through the middle
// (so that the view's scale is 130/apart), up to two shots at chosen places, drawn by the game
// and looked at by a fresh sight. `drawn` gets the shots' centres as the game drew them.
struct Stage {
    PoweredMachine machine;
    sight::Scene seen;
    std::vector<Place> drawn;

    Stage() {
        ptrinitgraph();
        pal();
    }

    void look(int apart, const std::vector<Shot>& shots) {
        resetgame();
        std::memset(scr, 0, sizeof scr);
        s[0].x = -apart / 2.0f;
        s[1].x = apart / 2.0f;
        s[0].y = s[1].y = 0;
        const double scale = 130.0 / apart;
        drawn.clear();
        for (size_t i = 0; i < shots.size(); ++i) {
            // Half a pixel inside, away from zero, so that the truncation lands on the pixel.
            const auto world = [&](int at) {
                return static_cast<float>((at - 100 + (at >= 0 ? 0.5 : -0.5)) / scale);
            };
            b[i].x = world(shots[i].x);
            b[i].y = world(shots[i].y);
            b[i].on = shots[i].burst ? 0 : 1;
            b[i].lon = 1;
        }
        screenall();
        for (size_t i = 0; i < shots.size(); ++i)
            drawn.push_back({std::trunc((static_cast<double>(b[i].x) - mx) * zoom + 100),
                             std::trunc((static_cast<double>(b[i].y) - my) * zoom + 100)});
        ptrshow();
        sight::Sight sight;
        seen = sight.see(pc::screen());
        ASSERT_EQ(seen.showing, sight::Showing::match);
    }
};

// The ships' separation for about this scale.
int apart_for(double scale) { return 2 * static_cast<int>(std::lround(65 / scale)); }

std::string said(const sight::Spot* spots, int n) {
    std::string text = std::to_string(n) + " seen:";
    for (int i = 0; i < n; ++i) text += " (" + std::to_string(spots[i].x) + ", " + std::to_string(spots[i].y) + ")";
    return text;
}

// The scales of a match, among them those just above a tenth, a fifth and three tenths, where
// the shell's last row shows only its brightest shade.
const double scales[] = {1.0, 0.9, 0.75, 0.6, 0.5, 0.433, 0.32, 0.25, 0.21, 0.15, 0.105, 0.07, 0.05, 0.03};

}  // namespace

// A whole shell is seen once, at the pixel it was drawn on, in the middle of the arena and by
// one of its edges.
TEST(SightOnStagedShots, AShellAtEachScaleIsSeenOnceWhereItWasDrawn) {
    Stage stage;
    for (const double scale : scales) {
        for (const Shot shot : {Shot{100, 160, false}, Shot{57, 30, false}, Shot{188, 175, false}}) {
            stage.look(apart_for(scale), {shot});
            const sight::Scene& seen = stage.seen;
            const Place at = stage.drawn[0];
            ASSERT_EQ(seen.shell_count, 1) << "scale " << scale << " at " << shot.x << "," << shot.y << ": "
                                           << said(seen.shells, seen.shell_count);
            EXPECT_NEAR(seen.shells[0].x, at.x, 0.25) << "scale " << scale << " at " << shot.x << "," << shot.y;
            EXPECT_NEAR(seen.shells[0].y, at.y, 0.25) << "scale " << scale << " at " << shot.x << "," << shot.y;
            EXPECT_EQ(seen.blast_count, 0) << "scale " << scale;
            EXPECT_FALSE(seen.explosion);
        }
    }
}

// A shell leaving the arena by its left edge, only its last column still on it, and a second
// shell three columns beyond: as close as two shells come without touching, they are two.
TEST(SightOnStagedShots, TwoShellsThatDoNotTouchAreTwo) {
    Stage stage;
    for (const double scale : {1.0, 0.75, 0.5, 0.3}) {
        const int apart = apart_for(scale);
        const scaled_span span = span_of(10, 130.0 / apart);
        const int last = span.first + span.count - 1;
        const Shot leaving{-last, 160, false}, beside{3 - span.first, 160, false};
        stage.look(apart, {leaving, beside});
        const sight::Scene& seen = stage.seen;
        ASSERT_EQ(seen.shell_count, 2) << "scale " << scale << ": " << said(seen.shells, seen.shell_count);
        for (int i = 0; i < 2; ++i) {
            const Place at = stage.drawn[static_cast<size_t>(i)];
            bool found = false;
            for (int j = 0; j < 2; ++j)
                found |= std::fabs(seen.shells[j].x - at.x) <= 1 && std::fabs(seen.shells[j].y - at.y) <= 1;
            EXPECT_TRUE(found) << "scale " << scale << ": the shell at " << at.x << "," << at.y << "; "
                               << said(seen.shells, seen.shell_count);
        }
    }
}

// A burst's blast is seen once, within half a pixel of its place, at every scale.
TEST(SightOnStagedShots, ABlastAtEachScaleIsSeenAtItsPlace) {
    Stage stage;
    for (const double scale : scales) {
        for (const Shot shot : {Shot{100, 165, true}, Shot{150, 28, true}}) {
            stage.look(apart_for(scale), {shot});
            const sight::Scene& seen = stage.seen;
            const Place at = stage.drawn[0];
            ASSERT_EQ(seen.blast_count, 1) << "scale " << scale << ": " << said(seen.blasts, seen.blast_count);
            EXPECT_LE(std::fabs(seen.blasts[0].x - at.x), 0.5) << "scale " << scale << ": " << said(seen.blasts, 1)
                                                                << " drawn at " << at.x << "," << at.y;
            EXPECT_LE(std::fabs(seen.blasts[0].y - at.y), 0.5) << "scale " << scale << ": " << said(seen.blasts, 1)
                                                                << " drawn at " << at.x << "," << at.y;
            EXPECT_EQ(seen.shell_count, 0) << "scale " << scale;
        }
    }
}
