// A client's address as the relay's bounds count it: parsed from text without the network
// library, and the prefixes it is counted under (its own, and the wider ones a provider hands out
// whole), so that one home, one provider's block, or many addresses of one attacker's range each
// meet a bound of their own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relay {

struct IpAddress {
    bool v6 = false;
    std::array<std::uint8_t, 16> bytes{};  // an IPv4 address in the first four
    bool operator==(const IpAddress&) const = default;
};

// "192.0.2.1", "2001:db8::1", "[2001:db8::1]"; an IPv4 address mapped into IPv6 is the IPv4
// address, since it is the same client either way.
std::optional<IpAddress> parse_ip(std::string_view text);
std::string to_text(const IpAddress& a);

// An address as the host part of a URL: IPv6 in brackets.
std::string url_host(std::string_view address);

bool is_loopback(const IpAddress& a);

// The widths a client is counted at: its own address (IPv4 as it is, IPv6 by the /64 one home
// or host is given), then IPv4 /24, IPv6 /56 (a home's delegation) and /48 (a site's).
enum class Width { address, v4_24, v6_56, v6_48 };

struct PrefixKey {
    std::string key;  // the prefix as text, with its length: distinct across widths
    Width width = Width::address;
    bool operator==(const PrefixKey&) const = default;
};

std::vector<PrefixKey> prefix_keys(const IpAddress& a);

// ADDR or ADDR/BITS, such as a trusted proxy's address or network.
struct Prefix {
    IpAddress base;
    int bits = 0;
    bool contains(const IpAddress& a) const;
};
std::optional<Prefix> parse_prefix(std::string_view text);

}  // namespace relay
