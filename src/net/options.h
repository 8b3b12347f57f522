// The lockstep's own options, its section of the option table: --host [PORT] listens for the
// other machine, --join HOST[:PORT] joins it, and the listening machine's --delay N is the input
// delay of both, in copies.
#pragma once

#include <optional>
#include <string>

#include "host/options.h"

namespace net {

struct LockstepOptions {
    // room: --room URL, through a relay; the link says which side this machine plays
    enum class Role { none, listen, join, room } role = Role::none;
    std::string address;  // the port to listen on ("" for the default), the machine to join, or the link
    std::optional<unsigned> delay;
    // --anyone with --room: a stranger through the relay; the relay says which side this plays.
    bool anyone = false;
};

// The lockstep's rows of the option table, filled into `into`.
host::OptionRows<LockstepOptions> lockstep_option_rows(LockstepOptions& into);

}  // namespace net
