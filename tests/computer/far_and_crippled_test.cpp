// The computer on positions a tournament's matches reached and never ended: the other ship so
// far off that it is a dot, and its own ship crippled beside the other. Real frames of the game,
// seen through sight, its keys pressed into the game's key flags.
#include <gtest/gtest.h>

#include <cmath>

#include "real_game.h"

namespace {

using computer::Level;
using computer::Player;
using namespace zorvane;

constexpr double dots_below_zoom = 1.0 / 40;  // a ship's picture a pixel or so wide

const Level levels[] = {Level::beginner, Level::easy, Level::normal, Level::hard};

double degrees_off(const ship& from, const ship& to) {
    const double toward = std::atan2(-(to.y - from.y), to.x - from.x) * 180 / 3.141592653589793;
    return std::fabs(std::remainder(from.deg - toward, 360.0));
}

// However small the other ship is, the screen shows where it is: the computer turns to it, fires
// while it is still a dot, and closes in to end the match.
TEST(ComputerFarOff, TurnsToADotFiresAtItAndEndsTheMatch) {
    for (const Level level : levels)
        for (uint64_t seed = 1; seed <= 2; ++seed) {
            SCOPED_TRACE(testing::Message() << computer::level_name(level) << " seed " << seed);
            real::Game game;
            Player player(level, 1, seed);
            game.players[1] = &player;
            // The other ship nearly still, 15,000 units off, the computer's ship facing away from it.
            s[0].x = -15000;
            s[0].y = 3000;
            s[0].damage = 0.05f;
            s[0].setspeed();
            s[1].deg = 0;
            bool faced = false, fired_at_a_dot = false;
            while (!game.lost && game.frames < 20000) {
                game.frame();
                const bool dots = zoom < dots_below_zoom;
                faced |= dots && degrees_off(s[1], s[0]) < 10;
                fired_at_a_dot |= dots && b[1].on && b[1].lifetime == 499;
            }
            EXPECT_TRUE(faced);
            EXPECT_TRUE(fired_at_a_dot);
            EXPECT_EQ(game.lost, 1) << "after " << game.frames << " frames";
        }
}

// Crippled beside the other ship, both flying on side by side, a shell charged: it has no way to
// make room for a shot, and still it turns, fires and bursts, and the match ends.
TEST(ComputerCrippled, BesideTheOtherShipItStillTurnsAndFiresUntilTheMatchEnds) {
    for (const Level level : levels) {
        SCOPED_TRACE(computer::level_name(level));
        real::Game game;
        Player player(level, 1, 3);
        game.players[1] = &player;
        s[0].x = 0, s[0].y = 0, s[0].deg = 0, s[0].damage = 0.04f;
        s[1].x = 40, s[1].y = 10, s[1].deg = 0, s[1].damage = 0.04f, s[1].charge = 5.0f;
        s[0].setspeed();
        s[1].setspeed();
        const float first_heading = s[1].deg;
        bool turned = false;
        int launches = 0;
        while (!game.lost && game.frames < 10000) {
            game.frame();
            turned |= s[1].deg != first_heading;
            launches += b[1].on && b[1].lifetime == 499 ? 1 : 0;
        }
        EXPECT_TRUE(turned);
        EXPECT_GE(launches, 1);
        EXPECT_NE(game.lost, 0) << "after " << game.frames << " frames";
    }
}

}  // namespace
