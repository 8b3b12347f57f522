/*
 * Writes a replay as text and reads it back: a head of named lines, closed by a line "keys", then
 * the key script as it stands. Loading reads a bounded amount of the file, parses the head line by
 * line, and hands the rest to the key script parser, which fills the events. Failures come back as
 * false with a message, and the caller's replay changes only when the whole text was good. Whether
 * a replay suits this program and version is a separate check, made on the parsed result.
 */
#include "host/replay_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/bounded_file.h"
#include "host/quoted.h"

namespace host {

namespace {

const char hex_digits[] = "0123456789abcdef";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool from_hex(const std::string& text, std::vector<uint8_t>& out) {
    // Two digits make a byte, so an odd length cannot be whole. Empty text is accepted and gives
    // no bytes. The size is checked before anything is stored.
    if (text.size() % 2 != 0 || text.size() / 2 > most_replay_bindings_bytes) return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hex_value(text[i]), low = hex_value(text[i + 1]);
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return true;
}

// A plain file name of the drive, as the machine takes one: no folders, nothing odd.
bool plain_name(const std::string& name) {
    // A space must be refused here, as the head line uses one to part the name from its hex bytes.
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F)
            return false;
    return true;
}

// The words of a head line: its name, and the rest after one space.
struct HeadLine {
    std::string name, rest;
};

// Parts a line at its first space only, so the rest can be split again: "bindings KEYS.DAT 1e30"
// gives "bindings", and then "KEYS.DAT" and "1e30". Without a space the rest is empty.
HeadLine split(const std::string& line) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) return {line, ""};
    return {line.substr(0, space), line.substr(space + 1)};
}

bool one_word(const std::string& text) { return !text.empty() && text.find_first_of(" \t") == std::string::npos; }

}  // namespace

std::string replay_text(const Replay& replay) {
    std::string text = std::string(replay_magic) + " " + std::to_string(replay_format) + "\n";
    text += "program " + replay.program + "\n";
    text += "version " + replay.version + "\n";
    char speed[40];
    // Seventeen significant digits are enough to tell one double from another, so the speed read
    // back can be exactly the one written. The longest such text, with sign and exponent, is 24
    // characters and fits the buffer.
    std::snprintf(speed, sizeof speed, "%.17g", replay.speed);
    text += std::string("speed ") + speed + "\n";
    if (!replay.bindings_name.empty()) {
        text += "bindings " + replay.bindings_name + " ";
        for (uint8_t b : replay.bindings) text += std::string{hex_digits[b >> 4], hex_digits[b & 0xF]};
        text += "\n";
    }
    if (replay.cut != Replay::Cut::none)
        text += std::string("cut ") + (replay.cut == Replay::Cut::pump ? "pump " : "wait ") + std::to_string(replay.cut_step) + "\n";
    text += "keys\n";
    return text + replay.keys;
}

bool parse_replay(const std::string& text, Replay& replay, std::vector<KeyEvent>& events, std::string& error) {
    events.clear();
    if (text.size() > most_replay_bytes) {
        error = "larger than " + std::to_string(most_replay_bytes >> 20) + " MiB, the most a replay may hold";
        return false;
    }
    Replay read;
    bool have_program = false, have_version = false, have_speed = false, have_cut = false, have_keys = false;
    std::size_t start = 0;
    int number = 0;
    while (!have_keys) {
        // Tested where a line starts, before the search for its end: without a "keys" line the
        // loop gives up here or at the end of the text.
        if (start > most_replay_head_bytes) {
            error = "its head runs past " + std::to_string(most_replay_head_bytes) + " bytes";
            return false;
        }
        if (start >= text.size()) {
            error = number == 0 ? "empty: no replay" : "cut short: its head has no \"keys\" line";
            return false;
        }
        std::size_t end = text.find('\n', start);
        // The last line may lack its line feed. The next start is then one past the end of the
        // text, which the tests on start allow for.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Lines ended by carriage return and line feed, as an editor may save them, read the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const HeadLine head = split(line);
        const std::string at = "line " + std::to_string(number) + ": ";
        // The format is settled before any other line is looked at, so a replay of another format
        // is named as such and not refused for a line unknown here. After this the head lines may
        // come in any order, with "keys" last. A repeated one fails its condition and ends as
        // "unexpected".
        if (number == 1) {
            if (head.name != replay_magic) {
                error = "not a replay (it starts " + quote(line) + ", not \"" + replay_magic + "\")";
                return false;
            }
            if (head.rest != std::to_string(replay_format)) {
                error = "a replay of format " + quote(head.rest) + "; this build reads format " +
                        std::to_string(replay_format);
                return false;
            }
        } else if (head.name == "program" && one_word(head.rest) && !have_program) {
            read.program = head.rest;
            have_program = true;
        } else if (head.name == "version" && one_word(head.rest) && !have_version) {
            read.version = head.rest;
            have_version = true;
        } else if (head.name == "speed" && !have_speed) {
            double speed = 0;
            // The finite test is needed because a NaN compares false with both bounds and would
            // pass them. Zero is let through although it lies outside the range.
            if (!parse_number(head.rest, speed) || !std::isfinite(speed) ||
                (speed != 0 && (speed < least_speed || speed > most_speed))) {
                error = at + "bad speed " + quote(head.rest);
                return false;
            }
            read.speed = speed;
            have_speed = true;
        } else if (head.name == "bindings" && read.bindings_name.empty()) {
            const HeadLine file = split(head.rest);
            if (!plain_name(file.name) || !from_hex(file.rest, read.bindings)) {
                error = at + "bad bindings " + quote(head.rest) + " (a file name and its bytes in hex)";
                return false;
            }
            // The name also marks that a bindings line was seen: plain_name refuses an empty one,
            // so a second line cannot get in.
            read.bindings_name = file.name;
        } else if (head.name == "cut" && !have_cut) {
            const HeadLine where = split(head.rest);
            read.cut = where.name == "pump" ? Replay::Cut::pump : where.name == "wait" ? Replay::Cut::wait : Replay::Cut::none;
            // Steps count from 1 here: "cut pump 0" is refused, as is a place other than pump or
            // wait.
            if (read.cut == Replay::Cut::none || !parse_count(where.rest, read.cut_step) || read.cut_step == 0) {
                error = at + "bad cut " + quote(head.rest) + " (pump or wait, and a step)";
                return false;
            }
            have_cut = true;
        } else if (line == "keys") {
            have_keys = true;
        } else {
            error = at + "unexpected " + quote(line);
            return false;
        }
    }
    // Only these two are required. Without a speed, bindings or cut line, the values a new Replay
    // starts with stand.
    if (!have_program || !have_version) {
        error = std::string("its head names no ") + (have_program ? "version" : "program");
        return false;
    }
    // substr throws when it starts beyond the end, which happens if "keys" is the last line and
    // has no line feed; such a replay simply has no keys.
    read.keys = start < text.size() ? text.substr(start) : "";
    std::string what;
    if (!parse_key_script(read.keys, events, what)) {
        // The script's line numbers count from the file's first line, as an editor shows them.
        if (what.rfind("line ", 0) == 0) {
            const std::size_t colon = what.find(':');
            const int line = std::atoi(what.c_str() + 5) + number;
            what = "line " + std::to_string(line) + what.substr(colon);
        }
        error = "keys, " + what;
        return false;
    }
    // Reading into a local until here leaves the caller's replay untouched by a text that fails
    // halfway.
    replay = std::move(read);
    return true;
}

bool load_replay(const std::string& path, Replay& replay, std::vector<KeyEvent>& events, std::string& error) {
    std::string text;
    const bool read_ok = read_at_most(path, most_replay_bytes, text);
    if (!read_ok) {
        error = "cannot read replay " + quote(path) + ": " + std::strerror(errno);
        return false;
    }
    std::string what;
    if (!parse_replay(text, replay, events, what)) {
        error = "replay " + quote(path) + ": " + what;
        return false;
    }
    return true;
}

bool save_replay(const std::string& path, const std::string& text, std::string& error) {
    // Binary mode keeps the line feeds as they are on systems that would otherwise translate them.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The reason is taken before fclose, which may overwrite errno. The close can itself fail, as
    // buffered bytes may go out only then, so it counts as part of the write.
    int saved = ok ? 0 : errno;
    if (std::fclose(file) != 0 && ok) ok = false, saved = errno;
    if (!ok) error = std::strerror(saved ? saved : EIO);
    return ok;
}

bool replay_plays_here(const Replay& replay, const std::string& program, const std::string& ours, std::string& error) {
    // The program is compared first, since a version means something only within one program. What
    // the file says is quoted in the messages; the host's own names are not.
    if (replay.program != program) {
        error = "this is a replay of " + quote(replay.program) + ", not of " + program;
        return false;
    }
    // Another build may move differently on the same keys: the copies would part.
    if (replay.version != ours) {
        error = "this replay was made by " + program + " " + quote(replay.version) + "; this is " + ours;
        return false;
    }
    return true;
}

}  // namespace host
