// How the relay ends a WebSocket: the close codes and the reasons the clients show as they are.
// The numbers are part of the protocol (README.md): a code keeps its meaning once given.
#pragma once

#include <cstdint>
#include <string_view>

namespace relay {

// The last code given, for the counts that list every one.
inline constexpr std::uint16_t last_close_code = 4015;

enum class Ending : std::uint16_t {
    no_such_room = 4001,
    room_full = 4002,
    too_many_rooms_from_address = 4003,
    relay_full = 4004,
    other_left = 4005,
    idle = 4006,
    too_large = 4007,
    protocol_error = 4008,
    too_slow = 4009,
    nobody_came = 4010,
    // Spectators' own endings: a room's watchers are told these, its players never.
    watcher_sent = 4011,
    room_watched_full = 4012,
    relay_watched_full = 4013,
    too_long_to_watch = 4014,
    match_over = 4015,
};

constexpr std::string_view reason(Ending e) {
    switch (e) {
    case Ending::no_such_room: return "no such room (it may have closed)";
    case Ending::room_full: return "the room is full";
    case Ending::too_many_rooms_from_address: return "too many rooms from your address";
    case Ending::relay_full: return "the relay is full";
    case Ending::other_left: return "the other player left";
    case Ending::idle: return "the room was idle too long";
    case Ending::too_large: return "message too large";
    case Ending::protocol_error: return "protocol error";
    case Ending::too_slow: return "the connection could not keep up";
    case Ending::nobody_came: return "nobody came to play";
    case Ending::watcher_sent: return "a spectator sends nothing";
    case Ending::room_watched_full: return "too many watch this room";
    case Ending::relay_watched_full: return "too many watch on this relay";
    case Ending::too_long_to_watch: return "the match is too long to watch from its start";
    case Ending::match_over: return "the match is over";
    }
    return "protocol error";
}

}  // namespace relay
