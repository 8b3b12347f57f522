#include "relay/room_names.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace relay {

namespace {

void fill_random(std::uint8_t* bytes, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::getrandom(bytes + got, count - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Without the kernel's randomness a name could be guessed: no room rather than that.
            throw std::runtime_error("getrandom failed");
        }
        got += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string random_room_name(std::string_view shard) {
    std::array<std::uint8_t, name_letters> bytes{};
    fill_random(bytes.data(), bytes.size());
    std::string name;
    if (!shard.empty()) {
        name.append(shard);
        name.push_back('-');
    }
    // 256 is a multiple of 32, so taking the low five bits keeps every letter equally likely.
    for (std::uint8_t b : bytes) name.push_back(name_alphabet[b % name_alphabet.size()]);
    return name;
}

bool valid_shard(std::string_view shard) {
    if (shard.empty() || shard.size() > 16) return false;
    for (char c : shard)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

bool plausible_room_name(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

}  // namespace relay
