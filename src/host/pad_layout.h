// What a program's controllers press, as the program's executable tells the host (the host
// knows no program): the keys any controller presses, and where each player's keys are in a
// bindings file of the machine's drive, so that controllers follow whatever the player bound.
#pragma once

#include <array>

#include "host/pad_keys.h"
#include "pc/host_link.h"
#include "host/set_one_keys.h"

namespace host {

// Where a bindings file holds a player's five actions: one make code a byte, at these offsets.
struct PlayerSlots {
    int turbo, turn_left, turn_right, charge, fire;
};
// A bindings file and where each player's keys are in it.
struct BindingsLayout {
    const char* file = nullptr;
    std::array<PlayerSlots, 2> players{};
};

struct PadLayout {
    SetOneKey start{}, back{};
    const char* bindings_file = nullptr;  // none: controllers press only Start and Back
    using Player = PlayerSlots;
    std::array<Player, 2> players{};
};

// The keys of the layout, the players' read from the bindings file where the machine finds it
// on `drive`. What the file does not hold (it is missing, short, or holds no make code there)
// stays unbound, as it does for the program.
PadKeyMap pad_key_map(const PadLayout& layout, const pc::Drive& drive);

// The key a controller presses for a bound make code. A code shared by a grey key and a keypad
// key is the grey one's: players bind the cursor keys, not the keypad, and the controller's
// press then meets the keyboard's on one key.
SetOneKey bound_key(uint8_t code);

}  // namespace host
