// What game controllers press in the game, for the executable of each host (the window's main,
// the browser's module): Space and Esc, which start and end a match, and each player's keys
// where zorvane.kbd holds them, so that controllers follow whatever the players bound.
#pragma once

#include "host/pad_layout.h"
#include "kb/bindings.h"

namespace app {

// In the file's order: player 1's turbo, turn left, turn right, charge, fire, then player 2's.
inline constexpr host::BindingsLayout game_bindings{
    .file = kb::bindings_file,
    .players = {{{.turbo = 0, .turn_left = 1, .turn_right = 2, .charge = 3, .fire = 4},
                 {.turbo = 5, .turn_left = 6, .turn_right = 7, .charge = 8, .fire = 9}}},
};

inline constexpr host::PadLayout game_controller_keys{
    .start = host::key_spelt("Space"),
    .back = host::key_spelt("Esc"),
    .bindings_file = game_bindings.file,
    .players = game_bindings.players,
};

}  // namespace app
