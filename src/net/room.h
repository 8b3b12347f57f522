// Entering a room of a relay: asking for a new one or joining the one a link names, and waiting
// there until the other player is in. What follows is the lockstep's handshake, as over TCP.
#pragma once

#include <functional>
#include <string>

#include "net/connection.h"
#include "net/room_link.h"

namespace net {

struct RoomWait {
    // The relay made the room: the link to share.
    std::function<void(const std::string& link)> made;
    // Called about every 100 ms while the room waits for the other player; false gives up, with
    // the line to say.
    std::function<bool(std::string& error)> waiting;
    // The relay has this one wait for a stranger (a link with `anyone`).
    std::function<void()> waiting_for_anyone;
    // How many watch the room, whenever the relay says, from the wait on to the match's end.
    std::function<void(unsigned watchers)> watching;
};

// Enters the room of `link` and waits until the other player is in; `peer` then carries the
// lockstep, and `player` is 1 (the one who sends the files) or 2: the maker of the room, or the
// first of two strangers. False with the line to say.
bool enter_room(const RoomLink& link, RoomWait& wait, Connection& peer, int& player, std::string& error);

}  // namespace net
