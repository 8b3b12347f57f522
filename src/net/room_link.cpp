/*
 * Turns the text of a room link into a RoomLink, and a RoomLink back into the strings other code
 * sends or shows. Parsing cuts the text in order: scheme, authority, path, then query, with the
 * fragment dropped, and refuses at the first part that does not fit. The host and the room name
 * are held to small alphabets because the building functions paste them in without escaping.
 */
#include "net/room_link.h"

#include <cctype>

#include "host/quoted.h"

namespace net {

namespace {

bool plausible_room(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

bool numeric_port(const std::string& text, uint16_t& port) {
    // Five digits at most keep `n` from overflowing; "00080" still reads as 80, while 70000 gets
    // past here and falls to the range test below.
    if (text.empty() || text.size() > 5) return false;
    unsigned n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n == 0 || n > 65535) return false;
    port = static_cast<uint16_t>(n);
    return true;
}

}  // namespace

bool parse_room_link(const std::string& text, RoomLink& out, std::string& error) {
    const std::string wanted = "--room takes a link http[s]://HOST[:PORT]/ or http[s]://HOST[:PORT]/?room=NAME, not \"" +
                               host::escaped(text) + "\"";
    RoomLink link;
    std::string rest;
    if (text.rfind("http://", 0) == 0) {
        rest = text.substr(7);
    } else if (text.rfind("https://", 0) == 0) {
        link.secure = true;
        // Set before the authority is read, so that a port written in the link replaces it.
        link.port = 443;
        rest = text.substr(8);
    } else {
        return error = wanted, false;
    }
    const std::size_t path_at = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, path_at);
    std::string after = path_at == std::string::npos ? "" : rest.substr(path_at);
    if (authority.empty() || authority.find('@') != std::string::npos) return error = wanted, false;
    std::string port_text;
    bool has_port = false;
    if (authority.front() == '[') {
        // Brackets keep an address's own colons apart from the port's: "[::1]:8080" gives host
        // "::1" and port text "8080".
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return error = wanted, false;
        link.host = authority.substr(1, close - 1);
        const std::string tail = authority.substr(close + 1);
        if (!tail.empty()) {
            if (tail.front() != ':') return error = wanted, false;
            port_text = tail.substr(1), has_port = true;
        }
    } else {
        // An IPv6 address without brackets fails: "::1" leaves an empty host, and "fe80::1" leaves
        // ":1" as the port.
        const std::size_t colon = authority.find(':');
        link.host = authority.substr(0, colon);
        if (colon != std::string::npos) port_text = authority.substr(colon + 1), has_port = true;
    }
    if (link.host.empty()) return error = wanted, false;
    for (const char c : link.host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '_'))
            return error = wanted, false;
    // `has_port` is kept apart from the text so that "HOST:", with nothing after the colon, is
    // refused rather than given the scheme's port.
    if (has_port && !numeric_port(port_text, link.port)) return error = wanted, false;
    // Cut before the query is looked for, or a '?' inside the fragment would start one.
    if (const std::size_t hash = after.find('#'); hash != std::string::npos) after.resize(hash);
    // The page's own path is "/", and it may be served under a folder of its own: the relay's
    // path is what a link's page asks for, so only the room is read here.
    const std::size_t query_at = after.find('?');
    const std::string path = after.substr(0, query_at);
    if (!path.empty() && path != "/" && path != "/index.html") return error = wanted, false;
    if (query_at != std::string::npos) {
        const std::string query = after.substr(query_at + 1);
        std::size_t from = 0;
        // After the last pair `from` is one past the size, which ends the loop; a trailing '&'
        // only adds an empty pair, which is passed over.
        while (from <= query.size()) {
            std::size_t amp = query.find('&', from);
            if (amp == std::string::npos) amp = query.size();
            const std::string pair = query.substr(from, amp - from);
            const bool watch = pair.rfind("watch=", 0) == 0;
            if (pair.rfind("room=", 0) == 0 || watch) {
                // A room already read is never empty, as plausible_room refuses that. Two of the
                // same kind are let through, and the last wins.
                if (!link.room.empty() && watch != link.watch)
                    return error = "a link names a room to join or to watch, not both: \"" + host::escaped(text) + "\"", false;
                link.watch = watch;
                link.room = pair.substr(watch ? 6 : 5);
                if (!plausible_room(link.room))
                    return error = "the link's room \"" + host::escaped(link.room) + "\" is no room a relay makes", false;
            }
            from = amp + 1;
        }
    }
    // `out` is written only on success, and wholly: its `anyone` becomes false, so a caller sets
    // that afterwards.
    out = link;
    return true;
}

std::string relay_target(const RoomLink& link) {
    if (link.anyone) return "/relay?any";
    if (link.watch) return "/relay?watch=" + link.room;
    return link.room.empty() ? "/relay?new" : "/relay?room=" + link.room;
}

std::string host_and_port(const RoomLink& link) {
    // A colon in the host can only mean an IPv6 address, which needs its brackets back before a
    // port can follow.
    const std::string host = link.host.find(':') != std::string::npos ? "[" + link.host + "]" : link.host;
    if (link.port == (link.secure ? 443 : 80)) return host;
    return host + ":" + std::to_string(link.port);
}

// The name is passed in because a maker's link holds none. It stays last in the link:
// Meeting::meet_in_room takes what follows the final '=' as the name.
std::string share_link(const RoomLink& link, const std::string& name) {
    return std::string(link.secure ? "https://" : "http://") + host_and_port(link) + "/?room=" + name;
}

std::string watch_link(const RoomLink& link, const std::string& name) {
    return std::string(link.secure ? "https://" : "http://") + host_and_port(link) + "/?watch=" + name;
}

}  // namespace net
