// The executable's real main: reads the host options, builds the machine and the host, runs
// the program's own entry and returns its status.
#pragma once

#include "host/program.h"

namespace app {

int host_main(int argc, char** argv, const host::Program& program);

}  // namespace app
