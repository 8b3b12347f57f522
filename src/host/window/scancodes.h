// Real keys as the PC's keyboard reports them: set-1 scan codes.
#pragma once

#include <SDL_scancode.h>

#include "host/set_one_keys.h"

namespace host {

// The set-1 code of a key by its position on the keyboard (not by what it types).
SetOneKey set_one_key(SDL_Scancode scancode);

}  // namespace host
