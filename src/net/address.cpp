/*
 * Turns the text of a port or of HOST[:PORT] into values, or into an error line to show.
 * parse_address finds the host and port parts, hands the port to parse_port and then refuses 0,
 * which parse_port lets through. Both write their result only on success.
 */
#include "net/address.h"

#include <algorithm>

#include "host/quoted.h"

namespace net {

bool parse_port(const std::string& text, uint16_t& port, std::string& error) {
    if (text.empty()) {
        port = default_port;
        return true;
    }
    unsigned long value = 0;
    // Five digits at most keep std::stoul in range: 99999 converts and then fails the check
    // against 65535, while 123456 is never converted.
    const bool digits = text.size() <= 5 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) value = std::stoul(text);
    if (!digits || value > 65535) {
        error = "a port is a number from 0 to 65535, not " + host::quote(text);
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

bool parse_address(const std::string& text, Address& out, std::string& error) {
    std::string host = text, port;
    bool port_given = false;
    if (!text.empty() && text[0] == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos || (close + 1 < text.size() && text[close + 1] != ':')) {
            error = host::quote(text) + " is not HOST[:PORT] (an IPv6 address goes in brackets: [::1]:5170)";
            return false;
        }
        // In [::1]:5170 the bracket closes at 4, so the host is 3 characters from 1 and the port
        // starts at 6.
        host = text.substr(1, close - 1);
        port_given = close + 1 < text.size();
        if (port_given) port = text.substr(close + 2);
    } else if (std::count(text.begin(), text.end(), ':') == 1) {
        const auto colon = text.find(':');
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        port_given = true;
    }
    if (host.empty()) {
        error = host::quote(text) + " names no machine to join (HOST[:PORT])";
        return false;
    }
    Address a{host, default_port};
    // Caught before parse_port, which would take the empty text for the default port.
    if (port_given && port.empty()) {
        error = host::quote(text) + " has no port after its colon";
        return false;
    }
    if (port_given && !parse_port(port, a.port, error)) return false;
    if (a.port == 0) {
        error = "port 0 cannot be joined: it stands for a port the other machine's system chooses";
        return false;
    }
    out = a;
    return true;
}

}  // namespace net
