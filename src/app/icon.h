// The game's icon for the window of each program, painted from the same outlines as the
// desktop's icons (assets/icon_paint.h).
#pragma once

#include "host/program.h"

namespace app {

host::Icon game_icon();

}  // namespace app
