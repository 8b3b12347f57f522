/*
 * Translates keyboard bytes so that the other seat's keys act as one's own. The constructor lists
 * both seats' keys in the same order of actions, so an index found in one list picks the matching
 * key in the other.
 */
#include "net/seats.h"

#include <algorithm>

namespace net {

namespace {

constexpr uint8_t break_bit = 0x80;

}  // namespace

Seats::Seats(const std::vector<uint8_t>& bindings, const std::array<host::PlayerSlots, 2>& players, int own)
    : own_(own) {
    auto at = [&](int offset) {
        return offset >= 0 && static_cast<std::size_t>(offset) < bindings.size() ? bindings[static_cast<std::size_t>(offset)] : uint8_t{0};
    };
    for (std::size_t p = 0; p < players.size(); ++p) {
        const host::PlayerSlots& s = players[p];
        keys_[p] = {at(s.turbo), at(s.turn_left), at(s.turn_right), at(s.charge), at(s.fire)};
    }
}

uint8_t Seats::own_byte(uint8_t byte) const {
    // Must come before the break bit is masked off, or 0xE0 would be looked up as key 0x60.
    if (byte == 0xE0 || byte == 0xE1) return byte;
    const uint8_t key = byte & ~break_bit;
    const uint8_t* mine = keys_[static_cast<std::size_t>(own_)].data();
    const uint8_t* theirs = keys_[static_cast<std::size_t>(1 - own_)].data();
    // A key of one's own seat stays one's own, also when the other seat has it too.
    if (key == 0 || std::find(mine, mine + actions, key) != mine + actions) return byte;
    for (int action = 0; action < actions; ++action)
        if (theirs[action] == key && mine[action] != 0) return static_cast<uint8_t>(mine[action] | (byte & break_bit));
    return byte;
}

}  // namespace net
