// What a WebSocket upgrade asks of the relay, read from its request target.
#pragma once

#include <string>
#include <string_view>

namespace relay {

// The one path that upgrades; every other upgrade is refused before it becomes a WebSocket.
inline constexpr std::string_view relay_path = "/relay";
// The query that asks for a stranger: as an upgrade, to wait for one; as a plain GET, how many wait.
inline constexpr std::string_view anyone_query = "any";

struct Ask {
    enum class Kind { new_room, join, anyone, watch, unclear } kind = Kind::unclear;
    std::string room;  // for join and watch
};

// "/relay?new" makes a room, "/relay?room=NAME" joins one, "/relay?any" waits for a stranger,
// "/relay?watch=NAME" watches one;
// anything else under /relay is unclear.
Ask read_target(std::string_view target);

// The target's path, without its query.
std::string_view path_of(std::string_view target);

}  // namespace relay
