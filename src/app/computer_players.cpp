#include "app/computer_players.h"

#include "computer/computer_host.h"

namespace app {

std::unique_ptr<host::Host> computer_around(std::unique_ptr<host::Host> inner, const host::Options& options,
                                            const host::Program& program, const pc::Drive& drive, std::string& error) {
    std::vector<computer::Seat> seats;
    for (const host::Options::Computer& c : options.computers) {
        const std::optional<computer::Level> level = computer::level_named(c.level, true);
        if (!level) {
            error = "--computer plays easy, normal or hard, not \"" + c.level + "\"";
            return nullptr;
        }
        seats.push_back({c.seat - 1, *level});
    }
    auto computer = std::make_unique<computer::ComputerHost>(std::move(inner), std::move(seats), options.computer_seed,
                                                              program.seats, drive);
    if (!options.match_report.empty() && !computer->report_to(options.match_report, error)) return nullptr;
    return computer;
}

}  // namespace app
