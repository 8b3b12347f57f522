// How strong a computer player is. The three levels a person chooses differ the way people do:
// how soon they react, how well they aim and time a burst, how they spend turbo and fuel, and
// whether they get out of the way of a shell. The other players are simple scripts of our own,
// kept for the tournament that shows the levels' strength.
#pragma once

#include <optional>
#include <string>

namespace computer {

enum class Level { easy, normal, hard, idle, circle, charger, turner };

// "easy", "normal", "hard"; with `scripted`, also the tournament's "idle", "circle",
// "charger" and "turner".
std::optional<Level> level_named(const std::string& name, bool scripted);
const char* level_name(Level level);
bool is_scripted(Level level);

struct Traits {
    int reaction;          // copies between what is on the screen and the hand acting on it
    double lead;           // how much of its own reaction a player allows for when it bursts (0..1)
    double aim_error_deg;  // spread of the aim, one value drawn for each shot
    int burst_dither;      // a burst comes up to this many copies late, drawn for each shot
    double shell_size;     // the charge it fires with
    double chase_range;    // beyond this it switches the turbo on to close in
    double fuel_reserve;   // the fuel (0..5000) it keeps for dodging
    double dodge_chance;   // how often it sees a shell coming and gets out of the way
    double fire_time;      // the longest flight (copies) it shoots at
};

const Traits& traits_of(Level level);

}  // namespace computer
