// Key scripts: one event a line, "<stamp> <down|up> <key>", "#" after a blank starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options.h"

namespace host {

struct KeyEvent {
    Stamp stamp;
    std::vector<uint8_t> bytes;  // set-1 bytes, an 0xE0 prefix first for extended keys
    int line = 0;
};

// Parses a whole script. On a bad line returns false with "line N: ..." in `error`.
bool parse_key_script(const std::string& text, std::vector<KeyEvent>& events, std::string& error);
bool load_key_script(const std::string& path, std::vector<KeyEvent>& events, std::string& error);

// A key by its script name (case-insensitive: "A", "LShift", "Up", "KpEnter", "F12" ...):
// its set-1 make code and whether it is an extended (0xE0) key. False for an unknown name.
bool key_by_name(const std::string& name, uint8_t& code, bool& extended);
// The script name of a make code (extended or not), or "" when it has none.
std::string key_name(uint8_t code, bool extended);

}  // namespace host
