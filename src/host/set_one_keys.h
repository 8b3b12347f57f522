// The keys of the machine's keyboard, a US PC keyboard, by name and set-1 make code. This one
// table is behind every place a key is named or turned into bytes: key scripts, recordings and
// the window's keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

struct SetOneKey {
    uint8_t make;   // 0 when the key has no set-1 code
    bool extended;  // sent after an 0xE0 prefix
    bool operator==(const SetOneKey&) const = default;
};

struct NamedKey {
    std::string_view name;  // what scripts and recordings call it
    SetOneKey key;
};

// In make-code order. The grey keys share their codes with keypad and left-hand keys and are
// told apart by the 0xE0 prefix; they come last.
inline constexpr NamedKey set_one_keys[] = {
    {"Esc", {0x01, false}},        {"1", {0x02, false}},          {"2", {0x03, false}},
    {"3", {0x04, false}},          {"4", {0x05, false}},          {"5", {0x06, false}},
    {"6", {0x07, false}},          {"7", {0x08, false}},          {"8", {0x09, false}},
    {"9", {0x0A, false}},          {"0", {0x0B, false}},          {"Minus", {0x0C, false}},
    {"Equals", {0x0D, false}},     {"Backspace", {0x0E, false}},  {"Tab", {0x0F, false}},
    {"Q", {0x10, false}},          {"W", {0x11, false}},          {"E", {0x12, false}},
    {"R", {0x13, false}},          {"T", {0x14, false}},          {"Y", {0x15, false}},
    {"U", {0x16, false}},          {"I", {0x17, false}},          {"O", {0x18, false}},
    {"P", {0x19, false}},          {"LBracket", {0x1A, false}},   {"RBracket", {0x1B, false}},
    {"Enter", {0x1C, false}},      {"LCtrl", {0x1D, false}},      {"A", {0x1E, false}},
    {"S", {0x1F, false}},          {"D", {0x20, false}},          {"F", {0x21, false}},
    {"G", {0x22, false}},          {"H", {0x23, false}},          {"J", {0x24, false}},
    {"K", {0x25, false}},          {"L", {0x26, false}},          {"Semicolon", {0x27, false}},
    {"Quote", {0x28, false}},      {"Backquote", {0x29, false}},  {"LShift", {0x2A, false}},
    {"Backslash", {0x2B, false}},  {"Z", {0x2C, false}},          {"X", {0x2D, false}},
    {"C", {0x2E, false}},          {"V", {0x2F, false}},          {"B", {0x30, false}},
    {"N", {0x31, false}},          {"M", {0x32, false}},          {"Comma", {0x33, false}},
    {"Period", {0x34, false}},     {"Slash", {0x35, false}},      {"RShift", {0x36, false}},
    {"KpStar", {0x37, false}},     {"LAlt", {0x38, false}},       {"Space", {0x39, false}},
    {"CapsLock", {0x3A, false}},   {"F1", {0x3B, false}},         {"F2", {0x3C, false}},
    {"F3", {0x3D, false}},         {"F4", {0x3E, false}},         {"F5", {0x3F, false}},
    {"F6", {0x40, false}},         {"F7", {0x41, false}},         {"F8", {0x42, false}},
    {"F9", {0x43, false}},         {"F10", {0x44, false}},        {"NumLock", {0x45, false}},
    {"ScrollLock", {0x46, false}}, {"Kp7", {0x47, false}},        {"Kp8", {0x48, false}},
    {"Kp9", {0x49, false}},        {"KpMinus", {0x4A, false}},    {"Kp4", {0x4B, false}},
    {"Kp5", {0x4C, false}},        {"Kp6", {0x4D, false}},        {"KpPlus", {0x4E, false}},
    {"Kp1", {0x4F, false}},        {"Kp2", {0x50, false}},        {"Kp3", {0x51, false}},
    {"Kp0", {0x52, false}},        {"KpDot", {0x53, false}},      {"F11", {0x57, false}},
    {"F12", {0x58, false}},
    {"KpEnter", {0x1C, true}},     {"RCtrl", {0x1D, true}},       {"KpSlash", {0x35, true}},
    {"RAlt", {0x38, true}},        {"Home", {0x47, true}},        {"Up", {0x48, true}},
    {"PageUp", {0x49, true}},      {"Left", {0x4B, true}},        {"Right", {0x4D, true}},
    {"End", {0x4F, true}},         {"Down", {0x50, true}},        {"PageDown", {0x51, true}},
    {"Insert", {0x52, true}},      {"Delete", {0x53, true}},
};

// Other names a script may give a key: what people call it elsewhere. Recordings write the
// table's own name.
struct KeyAlias {
    std::string_view alias, name;
};

inline constexpr KeyAlias key_aliases[] = {
    {"Escape", "Esc"},         {"Return", "Enter"},      {"Ctrl", "LCtrl"},
    {"Control", "LCtrl"},      {"Shift", "LShift"},      {"Alt", "LAlt"},
    {"ArrowUp", "Up"},         {"ArrowDown", "Down"},    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},   {"Ins", "Insert"},        {"Del", "Delete"},
    {"PgUp", "PageUp"},        {"PgDn", "PageDown"},     {"Spacebar", "Space"},
    {"Equal", "Equals"},       {"Apostrophe", "Quote"},  {"Grave", "Backquote"},
};

// The key the table spells exactly so, or one without a code: for tables built from this one
// at compile time, where a misspelt name is an error.
constexpr SetOneKey key_spelt(std::string_view name) {
    for (const NamedKey& k : set_one_keys)
        if (k.name == name) return k.key;
    return SetOneKey{0, false};
}

// Names are told apart without regard to (ASCII) case.
bool same_name(std::string_view a, std::string_view b);

// A key by its name or an alias, in any case ("A", "lshift", "Up", "KpEnter", "Escape" ...):
// its set-1 make code and whether it is an extended (0xE0) key. False for an unknown name.
bool key_by_name(std::string_view name, uint8_t& code, bool& extended);
// The table's name of a make code (extended or not), or "" when it has none.
std::string key_name(uint8_t code, bool extended);
// For a name that is no key's: the table's name of the key whose name or alias is nearest in
// spelling, when it is near enough to be a slip; "" otherwise.
std::string closest_key_name(std::string_view name);

// The bytes of a press (make) or a release (break = make + 0x80), the 0xE0 prefix first for
// an extended key. Returns how many bytes were written to `out` (0 for a key without a code).
int set_one_bytes(SetOneKey key, bool release, uint8_t out[2]);

}  // namespace host
