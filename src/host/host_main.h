// The executable's real main: reads the host options, builds the machine and the host, runs
// the program's own entry and returns its status.
#pragma once

#include "host/pad_layout.h"
#include "pc/host_link.h"

namespace host {

// What a program's executable tells the host of its program: the host knows nothing else of it.
struct Program {
    const char* name;   // the executable's: messages, screenshot files
    const char* title;  // the window's
    pc::Entry entry;
    PadLayout pads{};   // what game controllers press; nothing unless given
};

int host_main(int argc, char** argv, const Program& program);

}  // namespace host
