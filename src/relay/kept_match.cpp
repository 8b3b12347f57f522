/*
 * Packs messages end to end as records into blocks of one size, and copies any range of bytes back
 * out. KeptMatch::append sends a head and then the message through put, which fills the last block
 * before it starts another. All blocks but the last are therefore full, and copy finds a byte's
 * block by division alone.
 */
#include "relay/kept_match.h"

#include <algorithm>

namespace relay {

KeptMatch::~KeptMatch() {
    // Gives back what put added piece by piece, so size_ and the shared total must grow by the
    // same amounts.
    if (total_) total_->fetch_sub(size_, std::memory_order_relaxed);
}

// Writes the same head as KeptMatch::append, so the two must change together: player 1 with 300
// bytes gives 1, 0x2C, 1, 0, 0.
std::string watch_record(int player, std::string_view bytes) {
    std::string r(watch_record_head, '\0');
    r[0] = static_cast<char>(player);
    const auto n = static_cast<std::uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) r[1 + static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
    r.append(bytes);
    return r;
}

void KeptMatch::put(const char* data, std::size_t n) {
    while (n > 0) {
        if (blocks_.empty() || blocks_.back()->size() == block) {
            blocks_.push_back(std::make_unique<std::string>());
            blocks_.back()->reserve(block);
        }
        std::string& last = *blocks_.back();
        // With 65530 bytes in the last block, a piece of 10 puts 6 there and 4 in a new one; a
        // record may thus span blocks.
        const std::size_t take = std::min(n, block - last.size());
        last.append(data, take);
        data += take;
        n -= take;
        size_ += take;
        if (total_) total_->fetch_add(take, std::memory_order_relaxed);
    }
}

void KeptMatch::append(int player, std::string_view bytes) {
    char h[watch_record_head];
    h[0] = static_cast<char>(player);
    const auto n = static_cast<std::uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) h[1 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    put(h, sizeof h);
    put(bytes.data(), bytes.size());
}

std::string KeptMatch::copy(std::size_t from, std::size_t most) const {
    std::string out;
    if (from >= size_) return out;
    // Subtracting here, instead of adding `from` and `most`, keeps a very large `most` from
    // wrapping round.
    const std::size_t n = std::min(most, size_ - from);
    out.reserve(n);
    std::size_t at = from;
    while (out.size() < n) {
        const std::string& b = *blocks_[at / block];
        const std::size_t offset = at % block;
        const std::size_t take = std::min(n - out.size(), b.size() - offset);
        out.append(b, offset, take);
        at += take;
    }
    return out;
}

}  // namespace relay
