// The key bindings file, zorvane.kbd: its name, its ten slots, and the bindings the run folder
// starts with. The setup program writes it, the game reads it, the build writes the default one.
#pragma once

#include <cstdint>

namespace kb {

inline constexpr const char* bindings_file = "zorvane.kbd";

// One byte a slot, a make code of scan code set 1: player 1's five actions and then player 2's,
// each in the order turbo, turn left, turn right, charge, fire.
inline constexpr int slots = 10;

// Player 1 sits at the left of the keyboard, player 2 at the cursor keys.
inline constexpr uint8_t key_w = 0x11, key_a = 0x1E, key_s = 0x1F, key_d = 0x20, key_left_shift = 0x2A;
inline constexpr uint8_t key_up = 0x48, key_left = 0x4B, key_right = 0x4D, key_down = 0x50, key_right_shift = 0x36;

inline constexpr uint8_t default_bindings[slots] = {
    key_w,  key_a,    key_d,     key_s,    key_left_shift,   // player 1
    key_up, key_left, key_right, key_down, key_right_shift,  // player 2
};

}  // namespace kb
