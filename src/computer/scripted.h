// The tournament's scripted players, our own yardsticks for the levels: one that flies in
// circles, one that charges to the limit, so that its shell leaves by itself, and charges
// again, and one that turns straight at the other ship, fires and bursts the shell when it is
// over the ship, without leading it and without minding its own. Two more play as newcomers
// do: one turns, charges and fires at random and never bursts a shell on purpose (a press of
// fire while its shell flies bursts it all the same), one mashes every key.
#pragma once

#include "computer/dice.h"
#include "computer/hands.h"
#include "computer/level.h"
#include "computer/match_model.h"

namespace computer {

// What the random player keeps doing for a while.
struct Whim {
    int turn = 0;        // -1 right, 0 straight on, 1 left
    int copies_left = 0;
    int fancy = 0;       // the charge it fires at, in tenths
};

Hands scripted_hands(Level level, int seat, const MatchModel& model, const Hands& last, Dice& dice, Whim& whim);

}  // namespace computer
