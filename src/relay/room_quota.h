// The bounds on rooms that hold across all of a relay's threads: rooms open in all, and rooms made
// from each address and wider prefix. Each thread's rooms take a place here when one is made and
// give it back when it ends, so a client cannot get past its bound by landing on several threads.
#pragma once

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
    RoomQuota(std::size_t max_rooms, PrefixBounds per) : max_rooms_(max_rooms), per_(per) {}

    // Takes a place for a room made by the client counted under `keys`, or says why there is none.
    std::optional<Ending> take(const std::vector<PrefixKey>& keys);
    void give_back(const std::vector<PrefixKey>& keys);

    std::size_t rooms() const;
    std::size_t rooms_from(std::string_view key) const;

private:
    mutable std::mutex m_;
    const std::size_t max_rooms_;
    const PrefixBounds per_;
    std::size_t rooms_ = 0;
    PrefixCounts counts_;
};

}  // namespace relay
