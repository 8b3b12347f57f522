/*
 * Keeps the shared counts under one mutex, with each check and its increment in one locked step,
 * so two threads cannot both take the last place.
 */
#include "relay/room_quota.h"

namespace relay {

// A refusal changes no count, so only a successful take is paired with give_back, under the same
// keys.
std::optional<Ending> RoomQuota::take(const std::vector<PrefixKey>& keys) {
    const std::lock_guard lock(m_);
    if (rooms_ >= max_rooms_) return Ending::relay_full;
    if (counts_.full(keys, per_)) return Ending::too_many_rooms_from_address;
    ++rooms_;
    counts_.add(keys);
    return std::nullopt;
}

void RoomQuota::give_back(const std::vector<PrefixKey>& keys) {
    const std::lock_guard lock(m_);
    --rooms_;
    counts_.remove(keys);
}

std::size_t RoomQuota::rooms() const {
    const std::lock_guard lock(m_);
    return rooms_;
}

std::size_t RoomQuota::rooms_from(std::string_view key) const {
    const std::lock_guard lock(m_);
    return counts_.count(key);
}

bool RoomQuota::take_watcher() {
    const std::lock_guard lock(m_);
    if (watchers_ >= max_watchers_) return false;
    ++watchers_;
    return true;
}

// Call once per successful take_watcher: the count is unsigned and would wrap below zero, refusing
// later spectators.
void RoomQuota::give_back_watcher() {
    const std::lock_guard lock(m_);
    --watchers_;
}

std::size_t RoomQuota::watchers() const {
    const std::lock_guard lock(m_);
    return watchers_;
}

}  // namespace relay
