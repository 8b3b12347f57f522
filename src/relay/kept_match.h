// What a room keeps for its spectators: every binary message of both players since `paired`, as
// the spectators receive them, each a record: the player's number (1 or 2), the message's length
// in four bytes (low byte first), its bytes. A spectator reads it from the start at its own pace,
// copying out what it sends, so the room keeps one copy however many watch. It is held in blocks
// that are never moved, so that growing it costs no copy of what it holds, and each byte it
// holds is counted in the relay's total as it comes and goes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace relay {

inline constexpr std::size_t watch_record_head = 5;

class KeptMatch {
public:
    // `total`: the count of all rooms' kept bytes, or none.
    explicit KeptMatch(std::atomic<std::size_t>* total = nullptr) : total_(total) {}
    KeptMatch(const KeptMatch&) = delete;
    KeptMatch& operator=(const KeptMatch&) = delete;
    ~KeptMatch();

    // Appends one message of `player` (1 or 2) as its record.
    void append(int player, std::string_view bytes);
    std::size_t size() const { return size_; }
    // Up to `most` bytes from `from` on.
    std::string copy(std::size_t from, std::size_t most) const;

    static constexpr std::size_t block = 64 * 1024;

private:
    void put(const char* data, std::size_t n);
    std::vector<std::unique_ptr<std::string>> blocks_;
    std::size_t size_ = 0;
    std::atomic<std::size_t>* total_;
};

// The record of one message, as KeptMatch holds it and a spectator receives it.
std::string watch_record(int player, std::string_view bytes);

}  // namespace relay
