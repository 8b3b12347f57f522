/*
 * Keeps one count per prefix text, for all widths in a single map. A caller asks full first, then
 * calls add, and later calls remove with the same keys, so that every count comes back down.
 */
#include "relay/prefix_counts.h"

namespace relay {

std::size_t PrefixBounds::of(Width w) const {
    switch (w) {
    case Width::address: return address;
    case Width::v4_24: return v4_24;
    case Width::v6_56: return v6_56;
    case Width::v6_48: return v6_48;
    }
    return address;
}

std::optional<PrefixKey> PrefixCounts::full(const std::vector<PrefixKey>& keys, const PrefixBounds& bounds) const {
    // At a bound of 8, a count of 7 still fits one more and 8 is full. The order of the keys
    // decides which is reported.
    for (const PrefixKey& k : keys)
        if (count(k.key) >= bounds.of(k.width)) return k;
    return std::nullopt;
}

void PrefixCounts::add(const std::vector<PrefixKey>& keys) {
    for (const PrefixKey& k : keys) ++counts_[k.key];
}

void PrefixCounts::remove(const std::vector<PrefixKey>& keys) {
    for (const PrefixKey& k : keys) {
        const auto it = counts_.find(k.key);
        // Erasing at zero keeps the map to prefixes in use and lets empty() tell that nothing is
        // held. An unknown key is passed over, so no count drops below zero.
        if (it != counts_.end() && --it->second == 0) counts_.erase(it);
    }
}

std::size_t PrefixCounts::count(std::string_view key) const {
    const auto it = counts_.find(key);
    return it == counts_.end() ? 0 : it->second;
}

}  // namespace relay
