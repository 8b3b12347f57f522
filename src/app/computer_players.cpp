/*
 * Wraps a host so that the computer plays the chosen seats, and works out which one seat, if any,
 * it plays against a person.
 */
#include "app/computer_players.h"

#include "computer/computer_host.h"

namespace app {

std::unique_ptr<host::Host> computer_around(std::unique_ptr<host::Host> inner, const computer::ComputerOptions& options,
                                            const host::Program& program, const pc::Drive& drive, std::string& error) {
    auto computer = std::make_unique<computer::ComputerHost>(std::move(inner), options.seats, options.seed, program.seats, drive);
    // `inner` belongs to this call by now, so a failed report destroys the caller's host too.
    if (!options.report.empty() && !computer->report_to(options.report, error)) return nullptr;
    return computer;
}

int computer_against(const computer::ComputerOptions& options) {
    return options.seats.size() == 1 ? options.seats.front().seat : -1;
}

}  // namespace app
