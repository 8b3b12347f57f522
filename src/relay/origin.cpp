/*
 * Decides whether a WebSocket upgrade may go ahead by comparing the page's origin with the
 * operator's list and then with the relay's own Host. Both sides are brought to a lower-case name
 * and a port before they are compared. The port that goes unsaid on either side is taken from the
 * origin's scheme.
 */
#include "relay/origin.h"

#include <algorithm>

namespace relay {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; });
    return out;
}

struct Authority {
    std::string name, port;
};

// "name:port", "[v6]:port", or without the port.
Authority split(std::string_view authority, std::string_view default_port) {
    std::size_t colon = std::string_view::npos;
    // In a bracketed IPv6 address only a colon right after the bracket starts a port; those inside
    // belong to the address. The name keeps its brackets on both sides, so they still compare
    // equal.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close != std::string_view::npos && close + 1 < authority.size() && authority[close + 1] == ':')
            colon = close + 1;
    } else {
        colon = authority.rfind(':');
    }
    if (colon == std::string_view::npos) return {lower(authority), std::string(default_port)};
    return {lower(authority.substr(0, colon)), std::string(authority.substr(colon + 1))};
}

}  // namespace

bool origin_allowed(const std::optional<std::string_view>& origin, std::string_view host,
                    const std::vector<std::string>& allowed) {
    if (!origin) return true;
    const std::string o = lower(*origin);
    // Checked before the scheme, so "*" lets in even an origin of "null".
    for (const std::string& a : allowed)
        if (a == "*" || lower(a) == o) return true;
    std::string_view port;
    std::string_view rest;
    if (o.rfind("http://", 0) == 0) {
        port = "80";
        rest = std::string_view(o).substr(7);
    } else if (o.rfind("https://", 0) == 0) {
        port = "443";
        rest = std::string_view(o).substr(8);
    } else {
        return false;  // "null" (a sandboxed or local page) and every other scheme
    }
    // An origin is a scheme, host and port only, so one with a path, query or user part is refused
    // rather than trimmed to fit.
    if (rest.empty() || rest.find_first_of("/?#@") != std::string_view::npos || host.empty()) return false;
    const Authority from = split(rest, port), to = split(host, port);
    return from.name == to.name && from.port == to.port;
}

}  // namespace relay
