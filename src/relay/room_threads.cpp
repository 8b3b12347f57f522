#include "relay/room_threads.h"

#include <sched.h>

#include <cstdint>

#include "relay/room_names.h"

namespace relay {

std::size_t thread_of_room(std::string_view name, std::size_t threads) {
    if (threads <= 1) return 0;
    // FNV-1a: the names are already random, it only has to spread them evenly and never change.
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h % threads);
}

std::string room_name_for_thread(std::string_view shard, std::size_t thread, std::size_t threads) {
    std::string name = random_room_name(shard);
    // A miss has probability 1 - 1/threads a draw, so this ends after a few draws in practice;
    // the loop is still bounded, and a name that leads elsewhere would only make its room one that
    // no joiner finds.
    for (int tries = 0; thread_of_room(name, threads) != thread && tries < 100000; ++tries)
        name = random_room_name(shard);
    return name;
}

std::size_t usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int n = CPU_COUNT(&set);
    return n > 0 ? static_cast<std::size_t>(n) : 1;
}

}  // namespace relay
