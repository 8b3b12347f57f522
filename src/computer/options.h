// The computer's own options, its section of the option table: --computer SEAT[:LEVEL] (at
// most once a seat), the seed of its choices, and the tournament's report of the matches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "computer/level.h"
#include "host/options.h"

namespace computer {

struct ComputerOptions {
    struct Seat {
        int seat;  // 0: player 1, 1: player 2
        Level level;
    };
    std::vector<Seat> seats;
    uint64_t seed = 1;
    std::string report;  // --match-report
    bool wanted() const { return !seats.empty() || !report.empty(); }
};

// The computer's rows of the option table, filled into `into`.
host::OptionRows<ComputerOptions> computer_option_rows(ComputerOptions& into);

}  // namespace computer
