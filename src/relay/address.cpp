/*
 * Turns text into IP addresses and prefixes, and addresses back into text and grouping keys.
 * Parsing settles on one form first: an IPv4 address sits in the leading four bytes with v6 false,
 * and the other functions branch on that flag. Prefix matching and the grouping keys both rest on
 * the same masking of trailing bits.
 */
#include "relay/address.h"

#include <arpa/inet.h>

#include <charconv>

namespace relay {

namespace {

// Clears every bit after the first `bits`. With bits = 20, bytes 0 and 1 stay, byte 2 has keep = 4
// and is masked with 0xf0, and the rest become 0.
IpAddress masked(IpAddress a, int bits) {
    for (int i = 0; i < 16; ++i) {
        const int keep = bits - 8 * i;
        if (keep >= 8) continue;
        a.bytes[static_cast<std::size_t>(i)] &= keep <= 0 ? 0 : static_cast<std::uint8_t>(0xff << (8 - keep));
    }
    return a;
}

}  // namespace

std::optional<IpAddress> parse_ip(std::string_view text) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    // inet_pton's longest form is an IPv6 address with an IPv4 tail; anything longer is none.
    if (text.empty() || text.size() > 45) return std::nullopt;
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string s(text);
    IpAddress a;
    if (::inet_pton(AF_INET, s.c_str(), a.bytes.data()) == 1) return a;
    if (::inet_pton(AF_INET6, s.c_str(), a.bytes.data()) != 1) return std::nullopt;
    a.v6 = true;
    static constexpr std::array<std::uint8_t, 12> mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(mapped.begin(), mapped.end(), a.bytes.begin())) {
        IpAddress v4;
        std::copy(a.bytes.begin() + 12, a.bytes.end(), v4.bytes.begin());
        return v4;
    }
    return a;
}

std::string to_text(const IpAddress& a) {
    char out[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(a.v6 ? AF_INET6 : AF_INET, a.bytes.data(), out, sizeof out);
    return out;
}

std::string url_host(std::string_view address) {
    if (address.find(':') != std::string_view::npos) return "[" + std::string(address) + "]";
    return std::string(address);
}

bool is_loopback(const IpAddress& a) {
    if (!a.v6) return a.bytes[0] == 127;
    static constexpr std::array<std::uint8_t, 16> one{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return a.bytes == one;
}

std::vector<PrefixKey> prefix_keys(const IpAddress& a) {
    if (!a.v6) return {{to_text(a), Width::address}, {to_text(masked(a, 24)) + "/24", Width::v4_24}};
    // For IPv6 the narrowest key is the /64, so hosts that differ only in the low 64 bits share
    // it.
    return {{to_text(masked(a, 64)) + "/64", Width::address},
            {to_text(masked(a, 56)) + "/56", Width::v6_56},
            {to_text(masked(a, 48)) + "/48", Width::v6_48}};
}

bool Prefix::contains(const IpAddress& a) const { return a.v6 == base.v6 && masked(a, bits) == masked(base, bits); }

std::optional<Prefix> parse_prefix(std::string_view text) {
    const auto slash = text.find('/');
    const auto address = parse_ip(text.substr(0, slash));
    if (!address) return std::nullopt;
    Prefix p{*address, address->v6 ? 128 : 32};
    if (slash == std::string_view::npos) return p;
    const std::string_view bits = text.substr(slash + 1);
    int n = -1;
    const auto [end, ec] = std::from_chars(bits.data(), bits.data() + bits.size(), n);
    // The whole rest must be a number in range: "/24x", "/" and, for IPv4, "/33" are refused.
    if (ec != std::errc() || end != bits.data() + bits.size() || bits.empty() || n < 0 || n > p.bits)
        return std::nullopt;
    p.bits = n;
    return p;
}

}  // namespace relay
