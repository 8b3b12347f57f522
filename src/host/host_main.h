// The executable's real main: reads the host options, builds the machine and the host, runs
// the program's own entry and returns its status.
#pragma once

#include "pc/host_link.h"

namespace host {

int host_main(int argc, char** argv, const char* program, pc::Entry entry);

}  // namespace host
