// The one option table every executable takes: the run's rows, and each module's section (the
// window's, the headless host's, the lockstep's), parsed in one go and printed by --help.
#pragma once

#include <string>

#include "host/headless/options.h"
#include "host/options.h"
#include "host/window/options.h"
#include "net/options.h"

namespace app {

struct AllOptions {
    host::Options run;
    host::WindowOptions window;
    host::HeadlessOptions headless;
    net::LockstepOptions lockstep;
};

struct Parsed {
    AllOptions options;
    std::string error;  // one line, no trailing newline
    bool help = false;
    bool version = false;
};

// Parses argv[1..].
Parsed parse_options(int argc, const char* const* argv);

// The help text.
std::string usage(const std::string& program);

}  // namespace app
