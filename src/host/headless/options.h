// The headless host's own options, its section of the option table; --headless chooses it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/options.h"

namespace host {

struct HeadlessOptions {
    std::string input;              // key script
    std::string shots_dir;
    std::vector<uint64_t> shot_at;  // copy counts; empty = every copy
};

// The headless host's rows of the option table, filled into `into`.
OptionRows<HeadlessOptions> headless_option_rows(HeadlessOptions& into);

}  // namespace host
