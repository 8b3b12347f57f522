// The window's icon: the program's (host::Program::icon), set when the window opens.
#pragma once

#include <SDL.h>

#include "host/program.h"

namespace host {

void set_window_icon(SDL_Window* window, const Icon& icon);

}  // namespace host
