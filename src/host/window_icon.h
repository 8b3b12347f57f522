// The window's icon: the game's icon (assets/icon_paint.h), painted when the window opens.
#pragma once

#include <SDL.h>

namespace host {

void set_window_icon(SDL_Window* window);

}  // namespace host
