// Which of a relay's threads holds a room: the name says it, so a joiner's connection finds its
// room's thread without asking any other thread, and no table of names is shared between them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace relay {

// The thread (0..threads-1) of the room called `name`, for any text a client may send.
std::size_t thread_of_room(std::string_view name, std::size_t threads);

// A random room name (random_room_name) that leads to `thread`: names are drawn until one does,
// about `threads` draws.
std::string room_name_for_thread(std::string_view shard, std::size_t thread, std::size_t threads);

// The cores this process may run on (sched_getaffinity), at least 1: the default of --threads.
std::size_t usable_cores();

}  // namespace relay
