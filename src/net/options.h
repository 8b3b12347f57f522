// The lockstep's own options, its section of the option table: --host [PORT] listens for the
// other machine, --join HOST[:PORT] joins it, and the listening machine's --delay N is the input
// delay of both, in copies.
#pragma once

#include <optional>
#include <string>

#include "host/options.h"

namespace net {

struct LockstepOptions {
    enum class Role { none, listen, join } role = Role::none;
    std::string address;  // the port to listen on ("" for the default), or the machine to join
    std::optional<unsigned> delay;
};

// The lockstep's rows of the option table, filled into `into`.
host::OptionRows<LockstepOptions> lockstep_option_rows(LockstepOptions& into);

}  // namespace net
