// The one line on standard error (journald, under systemd) for each room that ends: how long it
// waited and played, what passed, and why it ended. Names and addresses only when asked for,
// since the log outlives the rooms and is no place for who played whom.
#pragma once

#include <string>

#include "relay/rooms.h"

namespace relay {

std::string room_line(const RoomEnded& r, bool with_names);

}  // namespace relay
