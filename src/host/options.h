// The host options every program's executable takes. The programs themselves read no command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/pad_keys.h"
#include "host/program.h"

namespace host {

// A point in a run: machine milliseconds since start, a count of whole-screen copies (#N), or a
// count of bus points (@N), which tells apart even those where neither time nor copies move on.
struct Stamp {
    enum Kind { ms, copies, steps } kind = ms;
    double value = 0;  // milliseconds (may have a fraction), or the count
    bool operator==(const Stamp&) const = default;
};

// The hosts a program can run on, as bits, so an option can name the ones that take it.
enum HostBit : unsigned { window_host = 1, headless_host = 2 };
constexpr unsigned every_host = window_host | headless_host;

struct Options {
    std::string program;  // the executable's name, for messages and screenshot files
    // Given by the program's executable, not the command line:
    std::string title;   // the window's title (the program's name when empty)
    PadKeyMap pad_keys;  // what controllers press; nothing by default
    Icon (*icon)() = nullptr;  // the window's icon; none by default
    std::string host = "window";  // a name from the host table
    unsigned host_bit = window_host;
    // the window's own
    bool fullscreen = false;
    int scale = 0;  // 0: the largest integer scale that fits the desktop, at most 3
    std::string screenshot_dir;  // Alt+P writes here (default: the current directory)
    bool no_hold = false;        // close at once when a program ends on its text screen
    enum class Renderer { chosen, gpu, software } renderer = Renderer::chosen;  // chosen: gpu where accelerated
    bool stats = false;  // copies and presents a second, and the intervals between presents, at the end
    int pad_player = 1;  // the player the first controller plays
    // the headless host's own
    std::string input;              // key script
    std::string shots_dir;
    std::vector<uint64_t> shot_at;  // copy counts; empty = every copy
    // the run, on any host
    double speed = 70.0;  // 0 = max
    std::optional<Stamp> until;
    std::string record;
    std::string data_dir;  // the machine's drive: its one folder (default: see app/data_folders.h)
    std::string screen_out;
    std::string text_out;
    bool any_key_ends = false;  // the first key pressed ends the run, and is not handed in
    // two machines in lockstep (src/net): --host [PORT] waits for the other, --join HOST[:PORT]
    // joins it, and the host's --delay N is the input delay of both, in copies
    enum class Lockstep { none, listen, join } lockstep = Lockstep::none;
    std::string lockstep_address;  // the port to wait on ("" for the default), or the machine to join
    std::optional<unsigned> delay;
};

// Parses argv[1..]; on a bad option returns an error message (one line, no trailing newline).
struct ParseResult {
    Options options;
    std::string error;
    bool help = false;
    bool version = false;
};
ParseResult parse_options(int argc, const char* const* argv);

// Parses "1500", "1500.25", "#120" or "@5000"; false when it is none of them.
bool parse_stamp(const std::string& text, Stamp& out);
// "<what> takes milliseconds (1500), screen copies (#120) or steps (@5000), not "<text>"".
std::string stamp_error(const std::string& what, const std::string& text);

// The help text, from the option table.
std::string usage(const std::string& program);

}  // namespace host
