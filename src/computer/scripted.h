// The tournament's scripted players, our own yardsticks for the levels: one that flies in
// circles, one that charges to the limit, so that its shell leaves by itself, and charges
// again, and one that turns straight at the other ship, fires and bursts the shell when it is
// over the ship, without leading it and without minding its own.
#pragma once

#include "computer/hands.h"
#include "computer/level.h"
#include "computer/match_model.h"

namespace computer {

Hands scripted_hands(Level level, int seat, const MatchModel& model, const Hands& last);

}  // namespace computer
