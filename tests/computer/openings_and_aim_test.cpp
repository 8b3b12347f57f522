// How the computer opens a match and how well it aims, tried on the toy match.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "computer/player.h"
#include "toy_match.h"

namespace {

using computer::Hands;
using computer::Level;
using computer::Player;

constexpr double pi = 3.141592653589793;

struct Shot {
    int frame;
    double heading;  // radians, where the ship pointed as it fired
    double miss;     // radians off the heading that meets the other ship
};

// The shots of `level` at seat 1 against a ship that flies straight on, in the first `frames`.
std::vector<Shot> shots_at_a_straight_ship(Level level, uint64_t seed, int frames) {
    toy::Match match;
    Player player(level, 0, seed);
    std::vector<Shot> shots;
    while (!match.over() && match.frames < frames) {
        const sight::Scene scene = match.frame();
        const Hands hands[2] = {player.play(scene), {}};
        const bool was_flying = match.b[0].on;
        match.keys(hands);
        if (was_flying || !match.b[0].on) continue;
        // The heading that meets the other ship: a shell of this size from here, the ship flying on.
        const toy::Ship& me = match.s[0];
        const toy::Ship& them = match.s[1];
        const double speed = 8.0 - match.b[0].size, a = toy::Match::rad(them.deg);
        double meets = 0;
        for (int t = 1; t < 500; ++t) {
            const double x = them.x + them.v * std::cos(a) * (t + 1), y = them.y - them.v * std::sin(a) * (t + 1);
            if (std::hypot(x - me.x, y - me.y) <= speed * t) {
                meets = std::atan2(-(y - me.y), x - me.x);
                break;
            }
        }
        const double heading = toy::Match::rad(me.deg);
        shots.push_back({match.frames, heading, std::remainder(heading - meets, 2 * pi)});
    }
    return shots;
}

// The seed sets when a match's first shot comes and where it points, at every level.
TEST(ComputerOpening, TheSeedVariesTheFirstShotsTimeAndAim) {
    for (const Level level : {Level::beginner, Level::easy, Level::normal, Level::hard}) {
        std::set<int> frames;
        std::set<long> aims;  // off the meeting heading, in tenths of a degree
        for (uint64_t seed = 1; seed <= 30; ++seed) {
            const std::vector<Shot> shots = shots_at_a_straight_ship(level, seed, 6000);
            ASSERT_FALSE(shots.empty()) << computer::level_name(level) << " seed " << seed;
            frames.insert(shots[0].frame);
            aims.insert(std::lround(shots[0].miss * 1800 / pi));
        }
        EXPECT_GE(frames.size(), 10u) << computer::level_name(level);
        EXPECT_GE(aims.size(), 10u) << computer::level_name(level);
    }
}

// Two computer players of one level, one seed: the start is the same for both seats turned half
// round, and their own draws keep them from playing it as each other's mirror.
TEST(ComputerOpening, TwoSeatsOfOneLevelDoNotMirrorEachOther) {
    for (const Level level : {Level::easy, Level::normal, Level::hard}) {
        int mirrored = 0;
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            toy::Match match;
            Player players[2] = {Player(level, 0, seed), Player(level, 1, seed)};
            bool same = true;
            for (int i = 0; i < 400 && !match.over(); ++i) {
                const sight::Scene scene = match.frame();
                const Hands hands[2] = {players[0].play(scene), players[1].play(scene)};
                same &= hands[0] == hands[1];
                match.keys(hands);
            }
            mirrored += same ? 1 : 0;
        }
        EXPECT_EQ(mirrored, 0) << computer::level_name(level);
    }
}

// Each level's aim is as loose as its level says: hard's shots leave within a degree or two of
// where they meet a ship flying straight on, easy's spread wider.
TEST(ComputerAim, EachShotMissesTheMeetingHeadingByTheLevelsSpread) {
    struct Case {
        Level level;
        double least_deg, most_deg;  // the root mean square of the misses
    };
    for (const Case c : {Case{Level::hard, 0.0, 2.2}, Case{Level::normal, 1.5, 4.5}, Case{Level::easy, 3.0, 7.0}}) {
        double sum = 0;
        int n = 0;
        for (uint64_t seed = 1; seed <= 40; ++seed)
            for (const Shot& shot : shots_at_a_straight_ship(c.level, seed, 1500)) {
                sum += shot.miss * shot.miss;
                ++n;
            }
        ASSERT_GE(n, 40) << computer::level_name(c.level);
        const double rms = std::sqrt(sum / n) * 180 / pi;
        EXPECT_GE(rms, c.least_deg) << computer::level_name(c.level) << " over " << n << " shots";
        EXPECT_LE(rms, c.most_deg) << computer::level_name(c.level) << " over " << n << " shots";
    }
}

}  // namespace
