// zorvane-relay's command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "relay/address.h"
#include "relay/bounds.h"
#include "relay/forwarded.h"
#include "relay/rooms.h"

namespace relay {

inline constexpr std::size_t max_threads = 256;

struct Options {
    std::string site;
    std::uint16_t port = 8000;
    std::string bind = "0.0.0.0";
    Limits limits;
    ConnectionBounds bounds;
    std::string shard;  // names begin "SHARD-" when set
    // The proxies whose forwarding header names the client (--trusted-proxy; --behind-proxy is
    // the loopback's two), and which header that is.
    std::vector<Prefix> trusted_proxies;
    ForwardedHeader forwarded_header = ForwardedHeader::x_forwarded_for;
    bool behind_proxy = false;
    std::vector<std::string> allowed_origins;  // besides the relay's own
    // /metrics and /healthz on an address of their own; none unless asked for.
    std::optional<std::string> metrics_address;
    std::uint16_t metrics_port = 0;
    // Threads, each with its own rooms and connections; 0 until the command line or the cores
    // the process may run on say how many.
    std::size_t threads = 0;
    bool log_names = false;  // the room's name and its maker's address in each room's line
    bool help = false, version = false;
};

// Fills `o` from the arguments after the program's name; false with one line in `error` on a
// fault (unknown option, missing or bad value, no --site).
bool parse_options(const std::vector<std::string>& args, Options& o, std::string& error);

extern const char* const usage;

}  // namespace relay
