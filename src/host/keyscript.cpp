/*
 * Turns the text of a key script into stamped key events, or into a message that says which line
 * is wrong. load_key_script reads a bounded file and hands the text to parse_key_script, which
 * cuts it into lines, has words_of split each one and parse_event read its stamp, direction and
 * key. Messages grow on the way back: parse_key_script adds the line number, load_key_script the
 * path. Nothing is kept between calls.
 */
#include "host/keyscript.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <iterator>
#include <optional>
#include <sstream>

#include "host/bounded_file.h"
#include "host/quoted.h"
#include "host/set_one_keys.h"

namespace host {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Gives 0 to 15, or -1 for any other character; 0 is a valid digit, so callers test for less than
// zero.
int hex_digit(char c) {
    c = lower(c);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "0x9e": one or two hex digits.
bool parse_raw_byte(const std::string& text, uint8_t& out) {
    // The length is tested first so that text[0] and text[1] exist. Two digits at most keep the
    // value within 255, so the cast below loses nothing.
    if (text.size() < 3 || text.size() > 4 || text[0] != '0' || lower(text[1]) != 'x') return false;
    int v = 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        const int d = hex_digit(text[i]);
        if (d < 0) return false;
        v = v * 16 + d;
    }
    out = static_cast<uint8_t>(v);
    return true;
}

// What the writer of an unknown key may have meant.
std::string unknown_key_hint(const std::string& key) {
    if (key.size() >= 2 && key[0] == '0' && lower(key[1]) == 'x')
        return " (a raw byte is 0x and one or two hex digits)";
    const std::string closest = closest_key_name(key);
    return closest.empty() ? "" : " (did you mean " + closest + "?)";
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The words of a line, up to a "#" that follows a blank (or a first word that is "#" not
// followed by a digit: a comment line, where "#12" would be a stamp).
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i >= line.size()) break;
        if (line[i] == '#') {
            // A word runs up to the next blank, so past the line's start this point is reached
            // only after a blank. "#120 down a" therefore has three words, while the same text
            // indented by a space is a comment.
            const bool after_blank = i > 0;
            const bool stamp_like = i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9';
            if (after_blank || !stamp_like) break;
        }
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string stamp_text(const Stamp& s) {
    std::ostringstream o;
    // The default of six digits would show 1234567 as 1.23457e+06.
    o.precision(15);
    if (s.kind == Stamp::copies) o << '#';
    if (s.kind == Stamp::steps) o << '@';
    o << s.value;
    return o.str();
}

// One event line; on failure `error` says what is wrong with it (without the line number).
bool parse_event(const std::vector<std::string>& words, KeyEvent& event, std::string& error) {
    if (!parse_stamp(words[0], event.stamp)) {
        error = "bad stamp " + quote(words[0]) +
                " (milliseconds like 1500, screen copies like #120, or steps like @5000)";
        return false;
    }
    if (words.size() < 2) {
        error = "missing down or up after the stamp";
        return false;
    }
    bool down = false;
    if (same_name(words[1], "down")) {
        down = true;
    } else if (!same_name(words[1], "up")) {
        error = "expected down or up, not " + quote(words[1]);
        return false;
    }
    if (words.size() < 3) {
        error = "missing key after " + std::string(down ? "down" : "up");
        return false;
    }
    const std::string& key = words[2];
    SetOneKey named{};
    if (parse_raw_byte(key, named.make)) {
        // A raw byte's release is the same byte with the top bit set: "0x1e down" gives 0x1e,
        // "0x1e up" gives 0x9e. A byte that already has the bit comes out the same for both.
        event.bytes = {down ? named.make : static_cast<uint8_t>(named.make | 0x80)};
    } else if (key_by_name(key, named.make, named.extended)) {
        uint8_t bytes[2];
        // set_one_bytes fills the buffer while the arguments are evaluated, before assign reads
        // it; its result is the count to copy.
        event.bytes.assign(bytes, bytes + set_one_bytes(named, !down, bytes));
    } else {
        error = "unknown key " + quote(key) + unknown_key_hint(key);
        return false;
    }
    if (words.size() > 3) {
        error = "extra words after the key: " + quote(words[3]);
        return false;
    }
    return true;
}

std::string too_large() {
    return "larger than " + std::to_string(most_key_script_bytes >> 20) + " MiB, the most a key script may hold";
}

}  // namespace

// Empties `events` at once and fills it only when the whole text is good, so a failure leaves no
// half script. A text without any event succeeds with none.
bool parse_key_script(const std::string& text, std::vector<KeyEvent>& events, std::string& error) {
    events.clear();
    if (text.size() > most_key_script_bytes) {
        error = too_large();
        return false;
    }
    // The last stamp of each kind: each kind must not go back, the kinds may interleave.
    std::array<std::optional<Stamp>, 3> last;
    std::vector<KeyEvent> parsed;
    std::size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // A carriage return is no blank to words_of, so it would stick to the last word and spoil
        // the key's name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> words = words_of(line);
        if (words.empty()) continue;
        KeyEvent event;
        event.line = number;
        std::string what;
        if (!parse_event(words, event, what)) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        }
        // The kind is the index, so `last` needs a slot for each Stamp::Kind. Equal stamps pass:
        // "#10", "500", "#10" is in order, but a "#9" after them is refused.
        const std::optional<Stamp>& before = last[event.stamp.kind];
        if (before && event.stamp.value < before->value) {
            error = "line " + std::to_string(number) + ": out of order: " + stamp_text(event.stamp) +
                    " comes after " + stamp_text(*before);
            return false;
        }
        last[event.stamp.kind] = event.stamp;
        parsed.push_back(std::move(event));
    }
    events = std::move(parsed);
    return true;
}

bool load_key_script(const std::string& path, std::vector<KeyEvent>& events, std::string& error) {
    std::string text;
    // One byte past the bound is enough to refuse it: an endless file (a device, a pipe that
    // never closes) is not read to its end.
    const bool read_ok = read_at_most(path, most_key_script_bytes, text);
    if (!read_ok) {
        error = "cannot read key script " + quote(path) + ": " + std::strerror(errno);
        return false;
    }
    std::string what;
    if (!parse_key_script(text, events, what)) {
        error = "key script " + quote(path) + (text.size() > most_key_script_bytes ? " is " : ", ") + what;
        return false;
    }
    return true;
}

}  // namespace host
