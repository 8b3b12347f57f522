// What game controllers press in the intro, for the executable of each host (the window's main,
// the browser's module): Start and Back are Space and Esc, as in the game, so that a controller
// ends the intro where the first key pressed does.
#pragma once

#include "host/pad_layout.h"

namespace app {

inline constexpr host::PadLayout intro_controller_keys{.start = host::key_spelt("Space"), .back = host::key_spelt("Esc")};

}  // namespace app
