// zorvane-relay's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "relay/rooms.h"

namespace relay {

struct Options {
    std::string site;
    std::uint16_t port = 8000;
    std::string bind = "0.0.0.0";
    Limits limits;
    std::string shard;          // names begin "SHARD-" when set
    bool behind_proxy = false;  // the client's address is the last X-Forwarded-For entry
    bool help = false, version = false;
};

// Fills `o` from the arguments after the program's name; false with one line in `error` on a
// fault (unknown option, missing or bad value, no --site).
bool parse_options(const std::vector<std::string>& args, Options& o, std::string& error);

extern const char* const usage;

}  // namespace relay
