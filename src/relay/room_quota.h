// The bounds on rooms that hold across all of a relay's threads: rooms open in all, and rooms made
// from each address and wider prefix. Each thread's rooms take a place here when one is made and
// give it back when it ends, so a client cannot get past its bound by landing on several threads.
// The spectators in all are bounded here too, and the bytes every room keeps for them counted.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "relay/close_codes.h"
#include "relay/prefix_counts.h"

namespace relay {

class RoomQuota {
public:
    RoomQuota(std::size_t max_rooms, PrefixBounds per, std::size_t max_watchers = 4096)
        : max_rooms_(max_rooms), per_(per), max_watchers_(max_watchers) {}

    // Takes a place for a room made by the client counted under `keys`, or says why there is none.
    std::optional<Ending> take(const std::vector<PrefixKey>& keys);
    void give_back(const std::vector<PrefixKey>& keys);

    std::size_t rooms() const;
    std::size_t rooms_from(std::string_view key) const;

    // A place for one more spectator anywhere on the relay; false when every one is taken.
    bool take_watcher();
    void give_back_watcher();
    std::size_t watchers() const;
    // The bytes all rooms keep for their spectators (kept_match.h), now.
    std::atomic<std::size_t> kept_bytes{0};

private:
    mutable std::mutex m_;
    const std::size_t max_rooms_;
    const PrefixBounds per_;
    const std::size_t max_watchers_;
    std::size_t rooms_ = 0;
    std::size_t watchers_ = 0;
    PrefixCounts counts_;
};

}  // namespace relay
