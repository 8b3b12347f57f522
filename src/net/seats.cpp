#include "net/seats.h"

#include <algorithm>

namespace net {

namespace {

constexpr int actions = kb::slots / 2;
constexpr uint8_t break_bit = 0x80;

}  // namespace

Seats::Seats(const std::vector<uint8_t>& bindings, int own) : own_(own) {
    std::copy_n(bindings.begin(), std::min<std::size_t>(bindings.size(), keys_.size()), keys_.begin());
}

uint8_t Seats::own_byte(uint8_t byte) const {
    if (byte == 0xE0 || byte == 0xE1) return byte;
    const uint8_t key = byte & ~break_bit;
    const uint8_t* mine = keys_.data() + own_ * actions;
    const uint8_t* theirs = keys_.data() + (1 - own_) * actions;
    // A key of one's own seat stays one's own, also when the other seat has it too.
    if (key == 0 || std::find(mine, mine + actions, key) != mine + actions) return byte;
    for (int action = 0; action < actions; ++action)
        if (theirs[action] == key && mine[action] != 0) return static_cast<uint8_t>(mine[action] | (byte & break_bit));
    return byte;
}

}  // namespace net
