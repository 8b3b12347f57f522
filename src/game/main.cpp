// The zorvane executable: the host's options and machine around the game's own main. Game
// controllers press the keys zorvane.kbd binds to their player, and Space and Esc, which start
// and end a match.
#include "game/title.h"
#include "host/host_main.h"
#include "kb/bindings.h"

namespace {

// In the file's order: player 1's turbo, turn left, turn right, charge, fire, then player 2's.
constexpr host::PadLayout pads{
    .start = host::key_spelt("Space"),
    .back = host::key_spelt("Esc"),
    .bindings_file = kb::bindings_file,
    .players = {{{.turbo = 0, .turn_left = 1, .turn_right = 2, .charge = 3, .fire = 4},
                 {.turbo = 5, .turn_left = 6, .turn_right = 7, .charge = 8, .fire = 9}}},
};

}  // namespace

int main(int argc, char** argv) { return host::host_main(argc, argv, {"zorvane", "Zorvane", zorvane::zorvane_main, pads}); }
