// The one link for both kinds of player: http://HOST:PORT/?room=NAME, or https://HOST/?room=NAME
// for a relay behind a TLS proxy. In a browser it opens the page; given to --room it says which
// relay to ask, and which room (none: a new one).
#pragma once

#include <cstdint>
#include <string>

namespace net {

struct RoomLink {
    bool secure = false;  // https://, whose relay speaks wss://
    std::string host;     // a name, an IPv4 address or an IPv6 one without its brackets
    uint16_t port = 80;
    std::string room;     // empty: the relay makes a new room
    bool anyone = false;  // no room of a friend's: the relay pairs this one with a stranger
    bool watch = false;   // ?watch=NAME: a spectator of the room, which plays no seat
};

// Parses a link (http[s]://HOST[:PORT]/, with ?room=NAME or ?watch=NAME); false with the line to say. Anything after the room's name but other
// parameters is refused, as is a room name no relay makes ([a-z0-9-], at most 64).
bool parse_room_link(const std::string& text, RoomLink& out, std::string& error);

// The request target of the relay's WebSocket: "/relay?new", "/relay?room=NAME", "/relay?any" or
// "/relay?watch=NAME".
std::string relay_target(const RoomLink& link);
// "HOST:PORT" as the Host header and messages have it (the port left out where it is the
// scheme's own).
std::string host_and_port(const RoomLink& link);
// The link to share for the room `name` of the link's relay.
std::string share_link(const RoomLink& link, const std::string& name);
// The link that watches the room `name` of the link's relay.
std::string watch_link(const RoomLink& link, const std::string& name);


}  // namespace net
