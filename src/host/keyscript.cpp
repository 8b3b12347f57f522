#include "keyscript.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <iterator>
#include <optional>
#include <sstream>

namespace host {

namespace {

struct NamedKey {
    const char* name;
    uint8_t code;
    bool extended;
};

// Set-1 make codes of a US keyboard. The grey keys share their codes with keypad keys and are
// told apart by the 0xE0 prefix.
constexpr NamedKey named_keys[] = {
    {"Esc", 0x01, false},      {"1", 0x02, false},         {"2", 0x03, false},
    {"3", 0x04, false},        {"4", 0x05, false},         {"5", 0x06, false},
    {"6", 0x07, false},        {"7", 0x08, false},         {"8", 0x09, false},
    {"9", 0x0A, false},        {"0", 0x0B, false},         {"Minus", 0x0C, false},
    {"Equals", 0x0D, false},   {"Backspace", 0x0E, false}, {"Tab", 0x0F, false},
    {"Q", 0x10, false},        {"W", 0x11, false},         {"E", 0x12, false},
    {"R", 0x13, false},        {"T", 0x14, false},         {"Y", 0x15, false},
    {"U", 0x16, false},        {"I", 0x17, false},         {"O", 0x18, false},
    {"P", 0x19, false},        {"LBracket", 0x1A, false},  {"RBracket", 0x1B, false},
    {"Enter", 0x1C, false},    {"LCtrl", 0x1D, false},     {"A", 0x1E, false},
    {"S", 0x1F, false},        {"D", 0x20, false},         {"F", 0x21, false},
    {"G", 0x22, false},        {"H", 0x23, false},         {"J", 0x24, false},
    {"K", 0x25, false},        {"L", 0x26, false},         {"Semicolon", 0x27, false},
    {"Quote", 0x28, false},    {"Backquote", 0x29, false}, {"LShift", 0x2A, false},
    {"Backslash", 0x2B, false}, {"Z", 0x2C, false},        {"X", 0x2D, false},
    {"C", 0x2E, false},        {"V", 0x2F, false},         {"B", 0x30, false},
    {"N", 0x31, false},        {"M", 0x32, false},         {"Comma", 0x33, false},
    {"Period", 0x34, false},   {"Slash", 0x35, false},     {"RShift", 0x36, false},
    {"KpStar", 0x37, false},   {"LAlt", 0x38, false},      {"Space", 0x39, false},
    {"CapsLock", 0x3A, false}, {"F1", 0x3B, false},        {"F2", 0x3C, false},
    {"F3", 0x3D, false},       {"F4", 0x3E, false},        {"F5", 0x3F, false},
    {"F6", 0x40, false},       {"F7", 0x41, false},        {"F8", 0x42, false},
    {"F9", 0x43, false},       {"F10", 0x44, false},       {"Kp7", 0x47, false},
    {"Kp8", 0x48, false},      {"Kp9", 0x49, false},       {"KpMinus", 0x4A, false},
    {"Kp4", 0x4B, false},      {"Kp5", 0x4C, false},       {"Kp6", 0x4D, false},
    {"KpPlus", 0x4E, false},   {"Kp1", 0x4F, false},       {"Kp2", 0x50, false},
    {"Kp3", 0x51, false},      {"Kp0", 0x52, false},       {"KpDot", 0x53, false},
    {"F11", 0x57, false},      {"F12", 0x58, false},
    {"KpEnter", 0x1C, true},   {"RCtrl", 0x1D, true},      {"KpSlash", 0x35, true},
    {"RAlt", 0x38, true},      {"Home", 0x47, true},       {"Up", 0x48, true},
    {"PageUp", 0x49, true},    {"Left", 0x4B, true},       {"Right", 0x4D, true},
    {"End", 0x4F, true},       {"Down", 0x50, true},       {"PageDown", 0x51, true},
    {"Insert", 0x52, true},    {"Delete", 0x53, true},
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return i == a.size() && b[i] == '\0';
}

int hex_digit(char c) {
    c = lower(c);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "0x9e": one or two hex digits.
bool parse_raw_byte(const std::string& text, uint8_t& out) {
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
    o.precision(15);
    if (s.kind == Stamp::copies) o << '#';
    o << s.value;
    return o.str();
}

// One event line; on failure `error` says what is wrong with it (without the line number).
bool parse_event(const std::vector<std::string>& words, KeyEvent& event, std::string& error) {
    if (!parse_stamp(words[0], event.stamp)) {
        error = "bad stamp \"" + words[0] + "\" (milliseconds like 1500, or screen copies like #120)";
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
        error = "expected down or up, not \"" + words[1] + "\"";
        return false;
    }
    if (words.size() < 3) {
        error = "missing key after " + std::string(down ? "down" : "up");
        return false;
    }
    const std::string& key = words[2];
    uint8_t code = 0;
    bool extended = false;
    event.bytes.clear();
    if (parse_raw_byte(key, code)) {
        event.bytes.push_back(down ? code : static_cast<uint8_t>(code | 0x80));
    } else if (key_by_name(key, code, extended)) {
        if (extended) event.bytes.push_back(0xE0);
        event.bytes.push_back(down ? code : static_cast<uint8_t>(code | 0x80));
    } else {
        error = "unknown key \"" + key + "\"";
        return false;
    }
    if (words.size() > 3) {
        error = "extra words after the key: \"" + words[3] + "\"";
        return false;
    }
    return true;
}

}  // namespace

bool key_by_name(const std::string& name, uint8_t& code, bool& extended) {
    for (const NamedKey& k : named_keys)
        if (same_name(name, k.name)) {
            code = k.code;
            extended = k.extended;
            return true;
        }
    return false;
}

std::string key_name(uint8_t code, bool extended) {
    for (const NamedKey& k : named_keys)
        if (k.code == code && k.extended == extended) return k.name;
    return "";
}

bool parse_key_script(const std::string& text, std::vector<KeyEvent>& events, std::string& error) {
    events.clear();
    // The last stamp of each kind: each kind must not go back, the kinds may interleave.
    std::array<std::optional<Stamp>, 2> last;
    std::vector<KeyEvent> parsed;
    std::size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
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
    std::FILE* file = std::fopen(path.c_str(), "rb");
    bool read_ok = file != nullptr;
    if (file) {
        char chunk[4096];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
        read_ok = !std::ferror(file);
        const int saved = errno;
        std::fclose(file);
        errno = saved;
    }
    if (!read_ok) {
        error = "cannot read key script \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    std::string what;
    if (!parse_key_script(text, events, what)) {
        error = "key script \"" + path + "\", " + what;
        return false;
    }
    return true;
}

}  // namespace host
