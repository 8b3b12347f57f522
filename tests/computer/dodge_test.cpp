// Getting out of the way of a shell: every level does it at the last moment, whether or not it
// saw the shell coming from afar.
#include <gtest/gtest.h>

#include "computer/player.h"
#include "toy_match.h"

namespace {

using computer::Hands;
using computer::Level;
using computer::Player;

// The blasts of the turner's shells that reach `level`'s ship in the turner's first shots: it
// turns straight at the other ship, fires and bursts the shell once it is over it.
int hits_from_the_turner(Level level, uint64_t seed, int frames) {
    toy::Match match;
    Player players[2] = {Player(level, 0, seed), Player(Level::turner, 1, seed)};
    while (!match.over() && match.frames < frames) {
        const sight::Scene scene = match.frame();
        const Hands hands[2] = {players[0].play(scene), players[1].play(scene)};
        match.keys(hands);
    }
    return match.hits_taken[0];
}

// Easy sees four shells in ten coming too late, normal one in four: those it dodges at the last
// moment, and over twenty matches' first ten seconds the turner's shells hardly touch it.
TEST(ComputerDodge, EveryLevelButBeginnerGetsOutOfTheWayOfShellsAboutToReachIt) {
    for (const Level level : {Level::easy, Level::normal, Level::hard}) {
        int hits = 0;
        for (uint64_t seed = 1; seed <= 20; ++seed) hits += hits_from_the_turner(level, seed, 700);
        EXPECT_LE(hits, 4) << computer::level_name(level);
    }
}

}  // namespace
