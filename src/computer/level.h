// How strong a computer player is. The four levels a person chooses differ the way people do:
// how soon they react, how well they aim and time a burst, how long they hold their fire, how
// they spend turbo and fuel, and whether they get out of the way of a shell. The other players
// are simple scripts of our own, kept for the tournament that shows the levels' strength.
#pragma once

#include <optional>
#include <string>

namespace computer {

enum class Level { beginner, easy, normal, hard, idle, circle, charger, turner, random, masher };

// "beginner", "easy", "normal", "hard"; with `scripted`, also the tournament's "idle",
// "circle", "charger", "turner", "random" and "masher".
std::optional<Level> level_named(const std::string& name, bool scripted);
const char* level_name(Level level);
bool is_scripted(Level level);
// The level of a first game against the computer.
constexpr Level first_level = Level::beginner;

struct Traits {
    int reaction = 0;                     // copies between what is on the screen and the hand acting on it
    double allows_for_reaction = 1.0;     // how much of its reaction it allows for when it aims and bursts (0..1)
    double aim_spread_deg = 0;            // spread of the aim, one draw a shot
    int bursts_late_by_up_to = 0;         // copies, one draw a shot
    double shell_size = 3.0;              // the charge it fires with
    double chases_beyond = 1e9;           // world units: farther off it switches the turbo on to close in
    double fuel_kept_for_dodging = 0;     // of 5000
    double sees_shells_coming = 0;        // share of their shells it sees from afar and gets out of the way of
    double dodges_at_the_last_moment = 0; // share of shells about to reach it that it gets out of the way of
    double longest_shot_copies = 400;     // the longest flight it aims a shell at
    int first_shot_after_up_to = 0;       // copies it holds a match's first shot, charged, one draw a match
    int holds_fire_up_to = 0;             // copies it holds each later shot, charged, one draw a shot
    double waits_in_front_of_them = 0;    // world units ahead of their ship where it flies while it holds its fire (0: it aims)
    double strays_into_shells = 0;        // share of their shells it does not see that it flies across the path of
    int plays_as_easy_after = 0;          // copies of a match, after which it plays as easy does, to end it (0: never)
    double allows_for_their_closing_in = 0;  // share of how far they close in while it turns round that it adds
                                             // to its room, too near to shoot, before it turns back (0: none)
};

const Traits& traits_of(Level level);

}  // namespace computer
