// Which connection the relay closes to make room when it has no descriptor (or no place in the
// loose pool) for a new one: the oldest of those that have not yet sent a whole request head,
// the silent ones before those part-way through a head. A connection in a room, or one whose
// head has come whole (an upgrade on its way, a page being served), is never among them: what
// is closed is what costs an honest client least, a connection that has not yet asked for
// anything.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "relay/bounds.h"

namespace relay {

struct AwaitingHead {
    std::uint64_t id = 0;
    Millis since = 0;     // when it began waiting for this head
    bool spoke = false;   // some of the head has come
};

std::optional<std::uint64_t> connection_to_shed(const std::vector<AwaitingHead>& awaiting);

}  // namespace relay
