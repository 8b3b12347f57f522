// The computer followed closely by a ship that turns straight at it, as the scripted turner does:
// a position the tournament's matches between hard and the turner reached and went on from for
// thousands of copies, both ships whole. Real frames of the game, seen through sight, its keys
// pressed into the game's key flags.
#include <gtest/gtest.h>

#include <cmath>

#include "real_game.h"

namespace {

using computer::Level;
using computer::Player;
using namespace zorvane;

// Too near to shoot, it flies away; the other ship follows at its own speed. It must make room
// enough to turn round before the other is on it again, or it turns back, is too near once more,
// and flies away again, for good: it turns back once it has that room, fires, and ends the match.
TEST(ComputerFollowed, MakesRoomToTurnRoundShootsAndEndsTheMatch) {
    struct Case {
        Level level;
        float behind;  // units between the ships, the follower right behind
        float deg;     // both ships' heading: the follower starts above or left of it, where sight
                       // looks for player 1's ship on a match's first screen
    };
    const Case cases[] = {{Level::hard, 90, 315}, {Level::hard, 60, 0}, {Level::hard, 120, 270}, {Level::hard, 75, 300}};
    for (const Case& c : cases)
        for (uint64_t seed = 1; seed <= 2; ++seed) {
            SCOPED_TRACE(testing::Message() << computer::level_name(c.level) << " " << c.behind << " units behind, heading "
                                            << c.deg << ", seed " << seed);
            real::Game game;
            Player follower(Level::turner, 0, seed), player(c.level, 1, seed);
            game.players[0] = &follower;
            game.players[1] = &player;
            const double a = c.deg * 3.141592653589793 / 180;
            s[1].x = 0, s[1].y = 0, s[1].deg = c.deg;
            s[0].x = static_cast<float>(-c.behind * std::cos(a)), s[0].y = static_cast<float>(c.behind * std::sin(a));
            s[0].deg = c.deg;
            // Its fuel spent down to where it stops using the turbo to get away, as in those matches.
            s[1].fuel = 950;
            int shots = 0;
            while (!game.lost && game.frames < 6000) {
                game.frame();
                shots += b[1].on && b[1].lifetime == 499 ? 1 : 0;
            }
            EXPECT_GE(shots, 1);
            EXPECT_EQ(game.lost, 1) << "after " << game.frames << " frames";
        }
}

}  // namespace
