// Each machine's keyboard plays its own seat: the waiting machine's player 1, the joining one's
// player 2. A key bound to the other seat is taken as the key of the same action in one's own, by
// the program's shared bindings file, so either player's keys work on either keyboard.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/pad_layout.h"

namespace net {

class Seats {
public:
    // `bindings`: the bindings file as the program reads it (missing bytes are 0, as there), each
    // player's five actions where `players` says; `own`: 0 for player 1, 1 for player 2.
    Seats(const std::vector<uint8_t>& bindings, const std::array<host::PlayerSlots, 2>& players, int own);
    // A set-1 byte from this machine's keyboard, as it plays this machine's seat. Prefix bytes
    // (0xE0, 0xE1) pass as they are: the game looks at the byte after them.
    uint8_t own_byte(uint8_t byte) const;

private:
    static constexpr int actions = 5;
    std::array<std::array<uint8_t, actions>, 2> keys_{};  // a player's turbo, turns, charge, fire
    int own_;
};

}  // namespace net
