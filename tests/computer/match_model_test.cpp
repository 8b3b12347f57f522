#include <gtest/gtest.h>

#include <utility>

#include "computer/match_model.h"
#include "toy_match.h"

namespace {

using computer::MatchModel;

// A shell is known from the moment its owner's charge bar empties, followed where the view no
// longer shows it, and its blast is told from the other player's.
TEST(MatchModel, FollowsEachShellFromItsShipToItsBlastAndKnowsWhose) {
    toy::Match match;
    MatchModel model;
    computer::Hands hands[2]{};
    int frame = 0;
    auto step = [&](const computer::Hands h0, const computer::Hands h1) {
        const sight::Scene scene = match.frame();
        model.see(scene);
        hands[0] = h0, hands[1] = h1;
        match.keys(hands);
        ++frame;
    };
    step({.charge = true}, {.charge = true});
    for (int i = 0; i < 30; ++i) step({}, {});
    step({.fire = true}, {});  // player 1 fires a shell of 3.0; player 2 keeps charging
    step({}, {});
    ASSERT_TRUE(model.shell(0).flying);
    EXPECT_FALSE(model.shell(1).flying);
    EXPECT_NEAR(model.shell(0).velocity.length(), 8.0 - 3.0, 0.15);
    for (int i = 0; i < 20; ++i) step({}, {});
    step({}, {.fire = true});  // player 2's shell leaves too
    for (int i = 0; i < 40; ++i) {
        step({}, {});
        for (int seat = 0; seat < 2; ++seat) {
            // Against the toy's own records, in the model's frame: from the ship of player 1.
            const computer::Vec truth{match.b[seat].x - match.s[0].x, match.b[seat].y - match.s[0].y};
            const computer::Vec reckoned = model.shell(seat).at - model.ship(0).at;
            ASSERT_TRUE(model.shell(seat).flying);
            EXPECT_LT((truth - reckoned).reach(), 6.0 / match.zoom + 4) << "seat " << seat << " frame " << frame;
        }
    }
    step({.fire = true}, {});  // player 1 bursts its shell
    step({}, {});
    ASSERT_EQ(model.blast_count(), 1);
    EXPECT_EQ(model.blast(0).owner, 0);
    EXPECT_FALSE(model.shell(0).flying);
    EXPECT_TRUE(model.shell(1).flying);

    // Off the match, and the next match starts from nothing.
    sight::Scene title{};
    title.showing = sight::Showing::title;
    model.see(title);
    EXPECT_FALSE(model.in_match());
    toy::Match next;
    model.see(next.frame());
    EXPECT_TRUE(model.in_match());
    EXPECT_EQ(model.copies(), 1);
    EXPECT_FALSE(model.shell(0).flying);
    EXPECT_FALSE(model.shell(1).flying);
}

}  // namespace

namespace {

// Sight names ships that look alike by where they were, and may name them the wrong way round
// after a close pass, or far out where they are dots. The model keeps its own names: a reading
// that swaps them at once, or one that has been the wrong way round from the start, is set right
// by how the ships fly.
TEST(MatchModel, KeepsTheShipsNamesWhereTheScreensReadingSwapsThem) {
    struct Case {
        const char* what;
        float apart;       // world units between the ships at the start, along x
        int swapped_from;  // the frame from which the readings name them the other way round
    };
    for (const Case c : {Case{"swapped at once, close by", 200, 40}, Case{"swapped from the start, far out", 12000, 1}}) {
        SCOPED_TRACE(c.what);
        toy::Match match;
        match.s[0] = {-c.apart / 2, 0, 0};    // heading right
        match.s[1] = {c.apart / 2, 60, 90};   // heading up, across
        MatchModel model;
        const computer::Hands none[2]{};
        for (int frame = 1; frame <= 600; ++frame) {
            sight::Scene scene = match.frame();
            if (frame >= c.swapped_from) {
                std::swap(scene.ships[0].x, scene.ships[1].x);
                std::swap(scene.ships[0].y, scene.ships[1].y);
            }
            model.see(scene);
            match.keys(none);
        }
        const computer::Vec truth{match.s[1].x - match.s[0].x, match.s[1].y - match.s[0].y};
        const computer::Vec reckoned = model.ship(1).at - model.ship(0).at;
        EXPECT_GT(truth.x * reckoned.x + truth.y * reckoned.y, 0.9 * truth.length() * reckoned.length())
            << "truth " << truth.x << "," << truth.y << " reckoned " << reckoned.x << "," << reckoned.y;
    }
}

}  // namespace
