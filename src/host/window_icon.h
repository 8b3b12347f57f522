// The window's icon: our ship, painted when the window opens from the same outline the title
// picture and the intro's cube draw it by.
#pragma once

#include <SDL.h>

namespace host {

void set_window_icon(SDL_Window* window);

}  // namespace host
