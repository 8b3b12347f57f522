// Key scripts: one event a line, "<stamp> <down|up> <key>", "#" after a blank starts a comment.
// Keys are named as in set_one_keys.h, or given as a raw byte ("0x2a").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/options.h"

namespace host {

struct KeyEvent {
    Stamp stamp;
    std::vector<uint8_t> bytes;  // set-1 bytes, an 0xE0 prefix first for extended keys
    int line = 0;
};

// The most a script may hold: hours of play by two players pressing keys without a pause (a
// recording's line is about 20 bytes), and still little memory once parsed.
constexpr std::size_t most_key_script_bytes = std::size_t{4} << 20;

// Parses a whole script. On a bad line returns false with "line N: ..." in `error`; a text of
// more than most_key_script_bytes is refused as a whole.
bool parse_key_script(const std::string& text, std::vector<KeyEvent>& events, std::string& error);
bool load_key_script(const std::string& path, std::vector<KeyEvent>& events, std::string& error);

}  // namespace host
