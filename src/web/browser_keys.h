// A browser's keys as the PC's keyboard reports them: KeyboardEvent.code, which names a key by
// its place on the keyboard (not by what it types), to the key table's keys.
#pragma once

#include <string_view>

#include "host/set_one_keys.h"

namespace web {

// The key at that place; one without a code (make 0) where the machine's keyboard has none.
host::SetOneKey key_for_browser_code(std::string_view code);

}  // namespace web
