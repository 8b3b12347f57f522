// A file read whole, up to a bound: a key script or a replay is outside input, and may be a
// device or a pipe that never ends.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// Reads at most `most` + 1 bytes of the file into `text` (one past the bound is enough to refuse
// it); false, with errno kept, where it cannot be opened or read.
bool read_at_most(const std::string& path, std::size_t most, std::string& text);

}  // namespace host
