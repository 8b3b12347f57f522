// How many of something (rooms made, loose connections) each address and each wider prefix
// holds, against a bound per width. The rooms and the server's loose connections count alike.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "relay/address.h"

namespace relay {

struct PrefixBounds {
    std::size_t address = 8;
    std::size_t v4_24 = 32;
    std::size_t v6_56 = 32;
    std::size_t v6_48 = 64;
    std::size_t of(Width w) const;
};

class PrefixCounts {
public:
    // The first of `keys` already at its bound, or nothing when one more fits under all.
    std::optional<PrefixKey> full(const std::vector<PrefixKey>& keys, const PrefixBounds& bounds) const;
    void add(const std::vector<PrefixKey>& keys);
    void remove(const std::vector<PrefixKey>& keys);
    std::size_t count(std::string_view key) const;
    bool empty() const { return counts_.empty(); }

private:
    std::map<std::string, std::size_t, std::less<>> counts_;
};

}  // namespace relay
