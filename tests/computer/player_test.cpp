#include <gtest/gtest.h>

#include <vector>

#include "computer/player.h"
#include "toy_match.h"

namespace {

using computer::Hands;
using computer::Level;
using computer::Player;

struct Outcome {
    int frames;
    int exit;
    int own_hits[2];
    std::vector<Hands> hands;  // player 1's, every frame
};

Outcome duel(Level first, Level second, uint64_t seed, int most_frames = 20000) {
    toy::Match match;
    Player players[2] = {Player(first, 0, seed), Player(second, 1, seed)};
    Outcome out{};
    while (!match.over() && match.frames < most_frames) {
        const sight::Scene scene = match.frame();
        const Hands hands[2] = {players[0].play(scene), players[1].play(scene)};
        out.hands.push_back(hands[0]);
        match.keys(hands);
    }
    out.frames = match.frames;
    out.exit = match.exit;
    out.own_hits[0] = match.own_hits[0];
    out.own_hits[1] = match.own_hits[1];
    return out;
}

// Every level hunts down a ship that only flies straight on, and its own blasts never touch it.
TEST(ComputerPlayer, EveryLevelDestroysAnIdleShipAndSparesItself) {
    for (const Level level : {Level::easy, Level::normal, Level::hard})
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            for (int seat = 0; seat < 2; ++seat) {
                const Outcome o = seat == 0 ? duel(level, Level::idle, seed) : duel(Level::idle, level, seed);
                SCOPED_TRACE(testing::Message() << computer::level_name(level) << " seat " << seat + 1 << " seed " << seed);
                EXPECT_EQ(o.exit, seat == 0 ? 2 : 1) << "after " << o.frames << " frames";
                EXPECT_EQ(o.own_hits[seat], 0);
            }
        }
}

TEST(ComputerPlayer, TheSameScreensAndSeedGiveTheSameHandsAndAnotherSeedOthers) {
    const Outcome a = duel(Level::normal, Level::hard, 7), b = duel(Level::normal, Level::hard, 7);
    const Outcome c = duel(Level::normal, Level::hard, 8);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_TRUE(a.hands == b.hands);
    EXPECT_FALSE(a.hands == c.hands);
}

// Off the match the hands are off the keys: Space and X on the title are the person's, and a
// key held into the title would reach it.
TEST(ComputerPlayer, LetsGoOfEverythingWhenTheMatchEnds) {
    toy::Match match;
    Player player(Level::hard, 0, 1);
    bool held_something = false;
    for (int i = 0; i < 400; ++i) {
        const sight::Scene scene = match.frame();
        const Hands hands[2] = {player.play(scene), {}};
        held_something |= hands[0] != Hands{};
        match.keys(hands);
    }
    ASSERT_TRUE(held_something);
    sight::Scene title{};
    title.showing = sight::Showing::title;
    EXPECT_EQ(player.play(title), Hands{});
    title.showing = sight::Showing::other;
    EXPECT_EQ(player.play(title), Hands{});
}

// The scripted yardsticks do what they are named for.
TEST(ComputerPlayer, ScriptedPlayersCircleChargeAndTurn) {
    toy::Match match;
    Player circle(Level::circle, 0, 1), charger(Level::charger, 1, 1);
    int shells_at_limit = 0;
    for (int i = 0; i < 400; ++i) {
        const sight::Scene scene = match.frame();
        const Hands hands[2] = {circle.play(scene), charger.play(scene)};
        if (match.b[1].on && match.b[1].life == 499 && match.b[1].size > 7.8f) ++shells_at_limit;
        EXPECT_TRUE(hands[0].left);
        match.keys(hands);
    }
    EXPECT_GE(shells_at_limit, 4);
    EXPECT_NEAR(match.s[0].deg, 400 * 2.8125f, 3.0f);
}

}  // namespace

namespace {

// Levels are told apart by how they play, not by what they are told: over a dozen matches in
// each seat the stronger level wins most, and nobody's blast takes its own ship.
TEST(ComputerPlayer, AStrongerLevelWinsMostMatchesAgainstAWeakerOne) {
    struct Pair {
        Level stronger, weaker;
    };
    for (const Pair pair : {Pair{Level::hard, Level::normal}, Pair{Level::normal, Level::easy}}) {
        int stronger_won = 0, played = 0;
        for (uint64_t seed = 1; seed <= 6; ++seed)
            for (int seat = 0; seat < 2; ++seat) {
                const Outcome o = seat == 0 ? duel(pair.stronger, pair.weaker, seed) : duel(pair.weaker, pair.stronger, seed);
                ++played;
                if (o.exit == (seat == 0 ? 2 : 1)) ++stronger_won;
                EXPECT_EQ(o.own_hits[0] + o.own_hits[1], 0) << "seed " << seed;
            }
        EXPECT_GE(stronger_won * 10, played * 7) << computer::level_name(pair.stronger) << " against "
                                                 << computer::level_name(pair.weaker);
    }
}

}  // namespace
