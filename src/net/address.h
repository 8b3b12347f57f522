// Where a machine waits (--host [PORT]) and where a machine joins (--join HOST[:PORT]).
#pragma once

#include <cstdint>
#include <string>

namespace net {

constexpr uint16_t default_port = 5170;

struct Address {
    std::string host;  // a name or a numeric address, IPv6 without its brackets
    uint16_t port = default_port;
};

// "PORT" (0 lets the system choose one); "" is the default port.
bool parse_port(const std::string& text, uint16_t& port, std::string& error);
// "HOST", "HOST:PORT", "[V6]" or "[V6]:PORT"; a bare IPv6 address takes the default port.
bool parse_address(const std::string& text, Address& out, std::string& error);

}  // namespace net
