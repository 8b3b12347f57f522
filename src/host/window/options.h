// The window's own options, its section of the option table.
#pragma once

#include <string>

#include "host/options.h"

namespace host {

struct WindowOptions {
    bool fullscreen = false;
    int scale = 0;  // 0: the largest integer scale that fits the desktop, at most 3
    std::string screenshot_dir;  // Alt+P writes here (default: the current directory)
    bool no_hold = false;        // close at once when a program ends on its text screen
    enum class Renderer { chosen, gpu, software } renderer = Renderer::chosen;  // chosen: gpu where accelerated
    bool stats = false;  // copies and presents a second, and the intervals between presents, at the end
    int pad_player = 1;  // the player the first controller plays
};

// The window's rows of the option table, filled into `into`.
OptionRows<WindowOptions> window_option_rows(WindowOptions& into);

}  // namespace host
