// Each machine's keyboard plays its own seat: the host's player 1, the joiner's player 2. A key
// bound to the other seat is taken as the key of the same action in one's own, by the bindings
// of the shared zorvane.kbd, so either player's keys work on either keyboard.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kb/bindings.h"

namespace net {

class Seats {
public:
    // `bindings`: the start of zorvane.kbd as the game reads it (missing bytes are 0, as there);
    // `own`: 0 for player 1, 1 for player 2.
    Seats(const std::vector<uint8_t>& bindings, int own);
    // A set-1 byte from this machine's keyboard, as it plays this machine's seat. Prefix bytes
    // (0xE0, 0xE1) pass as they are: the game looks at the byte after them.
    uint8_t own_byte(uint8_t byte) const;

private:
    std::array<uint8_t, kb::slots> keys_{};
    int own_;
};

}  // namespace net
