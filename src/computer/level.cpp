#include "computer/level.h"

namespace computer {

namespace {

struct Named {
    const char* name;
    Level level;
};
constexpr Named names[] = {{"easy", Level::easy},       {"normal", Level::normal}, {"hard", Level::hard},
                           {"idle", Level::idle},       {"circle", Level::circle}, {"charger", Level::charger},
                           {"turner", Level::turner}};

// Easy reacts about as late as a person new to the game (a quarter of a second at 70 copies a
// second), aims loosely and fires small shells, so that it needs four hits; hard reacts within
// a tenth, allows for it, and fires shells that take two.
constexpr Traits easy{18, 0.6, 5.0, 4, 2.6, 1100, 0, 0.6, 180};
constexpr Traits normal{10, 0.8, 3.0, 2, 3.4, 700, 1200, 0.75, 220};
constexpr Traits hard{5, 1.0, 1.0, 0, 4.1, 500, 1500, 0.95, 260};
// The scripts react at once and never dodge; what they do is their own.
constexpr Traits scripted{0, 1.0, 0.0, 0, 3.0, 1e9, 0, 0.0, 400};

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

bool is_scripted(Level level) { return level != Level::easy && level != Level::normal && level != Level::hard; }

const Traits& traits_of(Level level) {
    switch (level) {
        case Level::easy: return easy;
        case Level::normal: return normal;
        case Level::hard: return hard;
        default: return scripted;
    }
}

}  // namespace computer
