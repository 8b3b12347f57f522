// A browser's keys as the PC's keyboard reports them: KeyboardEvent.code, which names a key by
// its place on the keyboard (not by what it types), to the key table's keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/set_one_keys.h"

namespace web {

// The key at that place; one without a code (make 0) where the machine's keyboard has none.
host::SetOneKey key_for_browser_code(std::string_view code);

// The name a person reads on the page for a make code of the key file ("Left Shift", "Up
// arrow", "-"), or "" for a code no key has. The file keeps no 0xE0 prefix: the grey keys from
// Home to Delete share their codes with the keypad's, and they are the ones named, as the
// arrows are what players bind.
std::string key_file_name(uint8_t make);

}  // namespace web
