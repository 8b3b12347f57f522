#include "computer/level.h"

namespace computer {

namespace {

struct Named {
    const char* name;
    Level level;
};
constexpr Named names[] = {{"beginner", Level::beginner}, {"easy", Level::easy},       {"normal", Level::normal},
                           {"hard", Level::hard},         {"idle", Level::idle},       {"circle", Level::circle},
                           {"charger", Level::charger},   {"turner", Level::turner},   {"random", Level::random},
                           {"masher", Level::masher}};

// Beginner plays like someone on a first day: it reacts a third of a second late, aims loosely,
// waits long before its shots, flying out in front of the other ship meanwhile, bursts late,
// fires small shells, never chases with the turbo, and hardly ever sees a shell coming: it flies
// across the path of one it has not seen. After three minutes of a match it plays as easy does,
// so that the match ends.
constexpr Traits beginner{.reaction = 24,
                          .allows_for_reaction = 0.75,
                          .aim_spread_deg = 16.0,
                          .bursts_late_by_up_to = 6,
                          .shell_size = 1.2,
                          .chases_beyond = 1e9,
                          .fuel_kept_for_dodging = 0,
                          .sees_shells_coming = 0.05,
                          .dodges_at_the_last_moment = 0.2,
                          .longest_shot_copies = 120,
                          .first_shot_after_up_to = 2100,
                          .holds_fire_up_to = 1050,
                          .waits_in_front_of_them = 280,
                          .strays_into_shells = 1.0,
                          .plays_as_easy_after = 13500};
// Easy reacts about as late as a person new to the game (a quarter of a second at 70 copies a
// second), aims loosely and fires small shells, so that it needs four hits; hard reacts within
// a tenth, allows for it, and fires shells that take two. Too near to shoot, hard makes room
// enough to turn round before a ship that follows it is on it again.
constexpr Traits easy{.reaction = 18,
                      .allows_for_reaction = 0.6,
                      .aim_spread_deg = 5.0,
                      .bursts_late_by_up_to = 4,
                      .shell_size = 2.6,
                      .chases_beyond = 1100,
                      .fuel_kept_for_dodging = 0,
                      .sees_shells_coming = 0.6,
                      .dodges_at_the_last_moment = 1.0,
                      .longest_shot_copies = 180,
                      .first_shot_after_up_to = 60};
constexpr Traits normal{.reaction = 10,
                        .allows_for_reaction = 0.8,
                        .aim_spread_deg = 3.0,
                        .bursts_late_by_up_to = 2,
                        .shell_size = 3.4,
                        .chases_beyond = 700,
                        .fuel_kept_for_dodging = 1200,
                        .sees_shells_coming = 0.75,
                        .dodges_at_the_last_moment = 1.0,
                        .longest_shot_copies = 220,
                        .first_shot_after_up_to = 45};
constexpr Traits hard{.reaction = 5,
                      .allows_for_reaction = 1.0,
                      .aim_spread_deg = 1.0,
                      .bursts_late_by_up_to = 0,
                      .shell_size = 4.1,
                      .chases_beyond = 500,
                      .fuel_kept_for_dodging = 1500,
                      .sees_shells_coming = 0.95,
                      .dodges_at_the_last_moment = 1.0,
                      .longest_shot_copies = 260,
                      .first_shot_after_up_to = 30,
                      .allows_for_their_closing_in = 1.0};
// The scripts react at once and never dodge; what they do is their own.
constexpr Traits scripted{};

}  // namespace

std::optional<Level> level_named(const std::string& name, bool with_scripts) {
    for (const Named& n : names)
        if (name == n.name && (with_scripts || !is_scripted(n.level))) return n.level;
    return std::nullopt;
}

const char* level_name(Level level) {
    for (const Named& n : names)
        if (n.level == level) return n.name;
    return "?";
}

bool is_scripted(Level level) {
    return level != Level::beginner && level != Level::easy && level != Level::normal && level != Level::hard;
}

const Traits& traits_of(Level level) {
    switch (level) {
        case Level::beginner: return beginner;
        case Level::easy: return easy;
        case Level::normal: return normal;
        case Level::hard: return hard;
        default: return scripted;
    }
}

}  // namespace computer
