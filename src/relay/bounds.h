// The bounds of a connection that are not the rooms' own: how long each step may take, how much
// may wait, how many connections not yet in a room there may be, in all and from one place. The
// times are options (--bound NAME=SECONDS) so that a test can make them short and still wait
// generously for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "relay/prefix_counts.h"

namespace relay {

using Millis = std::int64_t;

struct ConnectionBounds {
    // The first byte of a request: a connection that says nothing holds its place only briefly.
    Millis first_byte = 3'000;
    // A request's head must have arrived whole by then (a slow sender holds nothing for long).
    Millis request = 10'000;
    // A response to a reader that takes nothing for this long is given up.
    Millis response = 60'000;
    // Opening and closing handshakes of a WebSocket.
    Millis handshake = 5'000;
    // A WebSocket silent for half of it is pinged; silent for all of it, dropped.
    Millis silence = 4'000;
    // A connection the relay has ended is closed after this, whatever it still has to send: a
    // reader that never reads, answering pings, would otherwise keep it for ever.
    Millis closing = 5'000;
    // What may wait to be sent to one client; past it the client reads too slowly and is dropped.
    std::size_t send_queue_bytes = 1 << 20;
    // Connections not in a room (page requests, upgrades, closings) at once, in all and from one
    // address or wider prefix: one address cannot take the pool from everyone else.
    std::size_t loose_connections = 512;
    // A page opens several connections of its own (six, in common browsers) and a household may
    // share one address, so one address still loads a few pages at once.
    PrefixBounds loose_per{48, 128, 128, 128};
    std::size_t request_head_bytes = 8192;
};

// "NAME=SECONDS" (first-byte, request, response, handshake, silence, closing; seconds from 0.01
// to 3600, with a fraction if need be) into `b`; false with one line in `error` if not.
bool set_bound(ConnectionBounds& b, std::string_view setting, std::string& error);

}  // namespace relay
