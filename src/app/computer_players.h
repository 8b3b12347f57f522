// The computer players a run asks for (--computer, --match-report), around the host, for the
// desktop's main and the browser's module alike.
#pragma once

#include <memory>
#include <string>

#include "computer/options.h"
#include "host/host.h"
#include "host/program.h"

namespace app {

// The host wrapped for the computer's seats, their keys read from the program's bindings file on
// `drive`; nullptr with a one-line message for a report it cannot write.
std::unique_ptr<host::Host> computer_around(std::unique_ptr<host::Host> inner, const computer::ComputerOptions& options,
                                            const host::Program& program, const pc::Drive& drive, std::string& error);

// The seat (0 or 1) the computer plays against a person, -1 when it plays none or both.
int computer_against(const computer::ComputerOptions& options);

}  // namespace app
