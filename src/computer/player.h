// A computer player: it sees a screen after every whole-screen copy and says what its hands
// hold on its seat's keys until the next. It sees what a person sees, late by its reaction, and
// knows what its own hands have done since: the turns, the turbo, the charging.
//
// Its choices depend on the screens, its level and its seed alone, so a run replays exactly.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "computer/dice.h"
#include "computer/hands.h"
#include "computer/level.h"
#include "computer/match_model.h"
#include "sight/scene.h"

namespace computer {

class Player {
public:
    // `seat` 0 plays player 1's ship, 1 player 2's.
    Player(Level level, int seat, uint64_t seed);
    Hands play(const sight::Scene& scene);
    Level level() const { return level_; }
    int seat() const { return seat_; }

private:
    struct Done {
        int turn;    // -1 right, 0, 1 left
        bool turbo;  // as the hands left it
    };
    Level level_;
    Traits traits_;
    int seat_;
    Dice dice_;
    MatchModel model_;
    std::deque<sight::Scene> seen_;  // the newest last; the player acts on the oldest
    bool in_match_ = false;
    int copy_ = 0;             // screens of this match
    std::deque<Done> done_;    // the hands since the screen it acts on
    Hands last_{};
    bool charging_ = false, turbo_ = false;
    int launched_at_ = -1000, burst_at_ = -1000, charge_tapped_at_ = -1000, turbo_tapped_at_ = -1000;
    double aim_offset_ = 0;
    int dither_ = 0, waited_ = 0;
    int their_shell_age_ = 0;
    bool dodge_this_ = false;
    bool opening_ = false;  // too near to shoot, making room

    void new_match();
    Hands act();  // on the screen seen, as the model holds it
    void draw_shot();
};

}  // namespace computer
