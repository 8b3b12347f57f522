// The computer players a run asks for (--computer, --match-report), around the host, for the
// desktop's main and the browser's module alike.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"
#include "host/program.h"

namespace app {

// The host wrapped for the computer's seats; nullptr with a one-line message for a level it
// does not know or a report it cannot write.
std::unique_ptr<host::Host> computer_around(std::unique_ptr<host::Host> inner, const host::Options& options,
                                            const host::Program& program, const pc::Drive& drive, std::string& error);

}  // namespace app
