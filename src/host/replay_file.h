// A replay: a run's keys as the recorder writes them (a key script), under a short head that says
// what else decides the run on another machine, so that it plays there copy for copy:
//
//   zorvane-replay 1          the format and its version
//   program zorvane           the program the keys were pressed in
//   version 1.4.0             the build that recorded it
//   speed 70                  the machine's pace (copies a second, 0 for none)
//   bindings zorvane.kbd 48...  the program's bindings file as it was, in hex (may be left out)
//   cut pump 123456           where a run was cut short (--until, a closed window, the keys run
//                             out): the bus point and whether in its pump or its wait; left out
//                             where the program ended by itself
//   keys                      the key script follows, to the end
//
// The desktop (--replay, --save-replay) and the page write and read it through this one unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/keyscript.h"

namespace host {

constexpr int replay_format = 1;
// The head's first line; a file that does not start with it is no replay.
constexpr const char* replay_magic = "zorvane-replay";
// A bindings file is a handful of bytes; more is no bindings file of ours.
constexpr std::size_t most_replay_bindings_bytes = 64;
// The head is a few short lines; the keys as many as a key script may hold.
constexpr std::size_t most_replay_head_bytes = 1024;
constexpr std::size_t most_replay_bytes = most_key_script_bytes + most_replay_head_bytes;

struct Replay {
    std::string program;
    std::string version;
    double speed = 70.0;
    std::string bindings_name;      // "" when the run read no bindings file
    std::vector<uint8_t> bindings;  // its bytes
    // Where the recorded run was cut short, so that the replay ends there too.
    enum class Cut { none, pump, wait } cut = Cut::none;
    uint64_t cut_step = 0;
    std::string keys;               // the key script's text
};

// The file's text.
std::string replay_text(const Replay& replay);

// Reads a replay's text: its head checked, and its keys parsed into `events`. False with one line
// in `error` (what is wrong, without the file's name).
bool parse_replay(const std::string& text, Replay& replay, std::vector<KeyEvent>& events, std::string& error);

// `parse_replay` on a file, read only up to its bound; the error names the file.
bool load_replay(const std::string& path, Replay& replay, std::vector<KeyEvent>& events, std::string& error);

// Writes a replay's text to `path`; false with the reason (strerror's words).
bool save_replay(const std::string& path, const std::string& text, std::string& error);

// Whether a replay made by `version` of `program` plays here, where `ours` is; false with the
// line that says why not.
bool replay_plays_here(const Replay& replay, const std::string& program, const std::string& ours, std::string& error);

}  // namespace host
