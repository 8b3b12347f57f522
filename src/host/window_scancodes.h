// Real keys as the PC's keyboard reports them: set-1 scan codes.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>

namespace host {

struct SetOneKey {
    uint8_t make;   // 0 when the key has no set-1 code
    bool extended;  // sent after an 0xE0 prefix
};

// The set-1 code of a key by its position on the keyboard (not by what it types).
SetOneKey set_one_key(SDL_Scancode scancode);

// The bytes of a press (make) or a release (break = make + 0x80), the 0xE0 prefix first for
// an extended key. Returns how many bytes were written to `out` (0 for a key without a code).
int set_one_bytes(SetOneKey key, bool release, uint8_t out[2]);

}  // namespace host
