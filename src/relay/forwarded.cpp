/*
 * Finds the client's address by walking the forwarding header from the right, past the proxies
 * that are trusted. forwarded_entries cuts each header line at commas into entries of plain text,
 * and client_address parses them one by one and stops at the first that is no trusted proxy. The
 * header lines must come in the order received, since the walk treats them as one long list.
 */
#include "relay/forwarded.h"

#include <algorithm>

namespace relay {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "192.0.2.1:80" and "[2001:db8::1]:80" without their ports; a bare IPv6 address as it is.
std::string_view without_port(std::string_view s) {
    // The brackets go with the port: "[2001:db8::1]:80" gives "2001:db8::1". Without a closing
    // bracket the text stays as it is.
    if (!s.empty() && s.front() == '[') {
        const auto close = s.find(']');
        return close == std::string_view::npos ? s : s.substr(1, close - 1);
    }
    // Just one colon means a port follows it; two or more mean a bare IPv6 address, whose last
    // group must not be cut off as a port.
    const auto colon = s.find(':');
    if (colon != std::string_view::npos && s.find(':', colon + 1) == std::string_view::npos) return s.substr(0, colon);
    return s;
}

// Setting bit 0x20 folds ASCII letters but also joins pairs such as '[' and '{', so one side
// should be a word of letters, as "for" is.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x | 0x20) == (y | 0x20);
           });
}

void split(std::string_view s, char by, std::vector<std::string_view>& out) {
    std::size_t start = 0;
    // The test is <= so that an empty text, or one ending in the separator, still gives its last,
    // empty piece: "a," gives "a" and "".
    while (start <= s.size()) {
        const std::size_t at = std::min(s.find(by, start), s.size());
        out.push_back(trim(s.substr(start, at - start)));
        start = at + 1;
    }
}

}  // namespace

std::vector<std::string> forwarded_entries(ForwardedHeader kind, const std::vector<std::string_view>& values) {
    std::vector<std::string> out;
    for (const std::string_view value : values) {
        std::vector<std::string_view> elements;
        split(value, ',', elements);
        for (const std::string_view element : elements) {
            if (kind == ForwardedHeader::x_forwarded_for) {
                out.emplace_back(without_port(element));
                continue;
            }
            std::string entry;
            std::vector<std::string_view> pairs;
            split(element, ';', pairs);
            for (const std::string_view pair : pairs) {
                const auto eq = pair.find('=');
                if (eq == std::string_view::npos || !equal_ignoring_case(trim(pair.substr(0, eq)), "for")) continue;
                std::string_view v = trim(pair.substr(eq + 1));
                if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
                entry = std::string(without_port(v));
            }
            // Pushed even when no "for=" was found: dropping the empty entry would let
            // client_address walk on to entries further left, which the client may have written.
            out.push_back(std::move(entry));
        }
    }
    return out;
}

IpAddress client_address(const IpAddress& peer, const std::vector<Prefix>& trusted, ForwardedHeader kind,
                         const std::vector<std::string_view>& values) {
    const auto is_trusted = [&](const IpAddress& a) {
        return std::any_of(trusted.begin(), trusted.end(), [&](const Prefix& p) { return p.contains(a); });
    };
    if (!is_trusted(peer)) return peer;
    const std::vector<std::string> entries = forwarded_entries(kind, values);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const std::optional<IpAddress> a = parse_ip(*it);
        if (!a) return peer;
        if (!is_trusted(*a)) return *a;
    }
    // A chain of trusted proxies only: the farthest of them is the nearest thing to a client.
    if (!entries.empty()) return *parse_ip(entries.front());
    return peer;
}

}  // namespace relay
