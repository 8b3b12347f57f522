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
#include "computer/plane.h"
#include "computer/scripted.h"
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
    // The match as it stands now, by the screen seen and what the hands did since.
    struct Now {
        int late;         // copies between the screen seen and now
        Vec me;           // its own ship, now
        double heading;
        double speed;
        double lead;      // the copies it allows for when it reckons where they will be
        Vec them;         // the other ship, where it reckons it will be
        double distance;
        double charge;    // its own, now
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
    int hold_fire_ = 0, held_fire_ = 0;  // copies to hold a shot this time, and held so far
    int their_shell_age_ = 0;
    bool sees_this_coming_ = false, dodges_this_at_last_ = false, strays_into_this_ = false;
    bool opening_ = false;     // too near to shoot, making room
    int opening_since_ = 0;
    Whim whim_;

    void new_match();
    Hands act();  // on the screen seen, as the model holds it
    Now reckon();
    bool dodge(const Now& now, double& want_heading, bool& want_turbo);
    void charge_to_size(const Now& now, Hands& hands);
    bool shell_out(const Now& now, bool& seen);
    void burst_when_over_them(const Now& now, int turn_now, Hands& hands);
    double room_for_the_turn(const Now& now) const;  // world units, beyond the least room to turn back
    bool stuck_beside_them() const;
    void draw_shot();
};

}  // namespace computer
