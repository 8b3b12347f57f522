/*
 * Maps the browser's key codes to the machine's keys, and the key file's make codes to names for
 * people. Both ways go through constant tables in this source: a browser code is searched for
 * among the entries, while a make code first gets the key table's name, which the spoken list may
 * then replace. No state is kept between calls, so the two lookups can be called in any order.
 */
#include "web/browser_keys.h"

namespace web {

using host::key_spelt;
using host::SetOneKey;

namespace {

struct Entry {
    std::string_view code;  // KeyboardEvent.code
    // Its make must not be 0: that value tells the caller that no key was found.
    SetOneKey key;
};

// The 102nd key of some keyboards (IntlBackslash) sends what the backslash does on the US one.
constexpr Entry entries[] = {
    {"KeyA", key_spelt("A")}, {"KeyB", key_spelt("B")}, {"KeyC", key_spelt("C")},
    {"KeyD", key_spelt("D")}, {"KeyE", key_spelt("E")}, {"KeyF", key_spelt("F")},
    {"KeyG", key_spelt("G")}, {"KeyH", key_spelt("H")}, {"KeyI", key_spelt("I")},
    {"KeyJ", key_spelt("J")}, {"KeyK", key_spelt("K")}, {"KeyL", key_spelt("L")},
    {"KeyM", key_spelt("M")}, {"KeyN", key_spelt("N")}, {"KeyO", key_spelt("O")},
    {"KeyP", key_spelt("P")}, {"KeyQ", key_spelt("Q")}, {"KeyR", key_spelt("R")},
    {"KeyS", key_spelt("S")}, {"KeyT", key_spelt("T")}, {"KeyU", key_spelt("U")},
    {"KeyV", key_spelt("V")}, {"KeyW", key_spelt("W")}, {"KeyX", key_spelt("X")},
    {"KeyY", key_spelt("Y")}, {"KeyZ", key_spelt("Z")}, {"Digit0", key_spelt("0")},
    {"Digit1", key_spelt("1")}, {"Digit2", key_spelt("2")}, {"Digit3", key_spelt("3")},
    {"Digit4", key_spelt("4")}, {"Digit5", key_spelt("5")}, {"Digit6", key_spelt("6")},
    {"Digit7", key_spelt("7")}, {"Digit8", key_spelt("8")}, {"Digit9", key_spelt("9")},
    {"F1", key_spelt("F1")}, {"F2", key_spelt("F2")}, {"F3", key_spelt("F3")},
    {"F4", key_spelt("F4")}, {"F5", key_spelt("F5")}, {"F6", key_spelt("F6")},
    {"F7", key_spelt("F7")}, {"F8", key_spelt("F8")}, {"F9", key_spelt("F9")},
    {"F10", key_spelt("F10")}, {"F11", key_spelt("F11")}, {"F12", key_spelt("F12")},
    {"Escape", key_spelt("Esc")}, {"Backspace", key_spelt("Backspace")}, {"Tab", key_spelt("Tab")},
    {"Enter", key_spelt("Enter")}, {"Space", key_spelt("Space")}, {"Minus", key_spelt("Minus")},
    {"Equal", key_spelt("Equals")}, {"BracketLeft", key_spelt("LBracket")}, {"BracketRight", key_spelt("RBracket")},
    {"Semicolon", key_spelt("Semicolon")}, {"Quote", key_spelt("Quote")}, {"Backquote", key_spelt("Backquote")},
    {"Backslash", key_spelt("Backslash")}, {"IntlBackslash", key_spelt("Backslash")}, {"Comma", key_spelt("Comma")},
    {"Period", key_spelt("Period")}, {"Slash", key_spelt("Slash")}, {"ShiftLeft", key_spelt("LShift")},
    {"ShiftRight", key_spelt("RShift")}, {"ControlLeft", key_spelt("LCtrl")}, {"ControlRight", key_spelt("RCtrl")},
    {"AltLeft", key_spelt("LAlt")}, {"AltRight", key_spelt("RAlt")}, {"CapsLock", key_spelt("CapsLock")},
    {"NumLock", key_spelt("NumLock")}, {"ScrollLock", key_spelt("ScrollLock")}, {"Insert", key_spelt("Insert")},
    {"Delete", key_spelt("Delete")}, {"Home", key_spelt("Home")}, {"End", key_spelt("End")},
    {"PageUp", key_spelt("PageUp")}, {"PageDown", key_spelt("PageDown")}, {"ArrowUp", key_spelt("Up")},
    {"ArrowDown", key_spelt("Down")}, {"ArrowLeft", key_spelt("Left")}, {"ArrowRight", key_spelt("Right")},
    {"Numpad0", key_spelt("Kp0")}, {"Numpad1", key_spelt("Kp1")}, {"Numpad2", key_spelt("Kp2")},
    {"Numpad3", key_spelt("Kp3")}, {"Numpad4", key_spelt("Kp4")}, {"Numpad5", key_spelt("Kp5")},
    {"Numpad6", key_spelt("Kp6")}, {"Numpad7", key_spelt("Kp7")}, {"Numpad8", key_spelt("Kp8")},
    {"Numpad9", key_spelt("Kp9")}, {"NumpadDecimal", key_spelt("KpDot")}, {"NumpadAdd", key_spelt("KpPlus")},
    {"NumpadSubtract", key_spelt("KpMinus")}, {"NumpadMultiply", key_spelt("KpStar")}, {"NumpadDivide", key_spelt("KpSlash")},
    {"NumpadEnter", key_spelt("KpEnter")},
};

// Checked while compiling, so that a name the key table does not have stops the build.
constexpr bool all_spelt() {
    // One bad entry is enough to fail. Only the make is looked at, so a name that exists but
    // stands beside the wrong browser code still compiles.
    for (const Entry& e : entries)
        if (e.key.make == 0) return false;
    return true;
}
static_assert(all_spelt(), "a key name the key table does not have");

// The table's names are written for scripts; a person reads these instead. Any other key is
// called by the table's name.
struct Spoken {
    // `table` has to match the key table's spelling exactly, capitals included; a row that matches
    // nothing is passed over without a word.
    std::string_view table, person;
};
// Left Ctrl and Alt lose their side here because the right ones have the same make codes after a
// 0xE0 prefix, which the key file drops. The two Shifts have codes of their own and keep theirs.
constexpr Spoken spoken[] = {
    {"Minus", "-"},           {"Equals", "="},           {"LBracket", "["},          {"RBracket", "]"},
    {"LCtrl", "Ctrl"},        {"Semicolon", ";"},        {"Quote", "'"},             {"Backquote", "`"},
    {"LShift", "Left Shift"}, {"Backslash", "\\"},       {"Comma", ","},             {"Period", "."},
    {"Slash", "/"},           {"RShift", "Right Shift"}, {"KpStar", "Keypad *"},     {"LAlt", "Alt"},
    {"CapsLock", "Caps Lock"}, {"NumLock", "Num Lock"},  {"ScrollLock", "Scroll Lock"}, {"KpMinus", "Keypad -"},
    {"Kp5", "Keypad 5"},      {"KpPlus", "Keypad +"},    {"Up", "Up arrow"},         {"Left", "Left arrow"},
    {"Right", "Right arrow"}, {"Down", "Down arrow"},    {"PageUp", "Page Up"},      {"PageDown", "Page Down"},
};

// Both ends belong to the range. Outside it the plain key is named: 0x1C is the main Enter, not
// the keypad's.
constexpr uint8_t first_grey = 0x47, last_grey = 0x53;  // Home .. Delete

}  // namespace

// The match is exact, so "ArrowUp" finds the key spelt "Up" but "arrowup" finds none.
SetOneKey key_for_browser_code(std::string_view code) {
    for (const Entry& e : entries)
        if (e.code == code) return e.key;
    // WebHost::key tests for this make of 0 and returns before the key feed hears of the key.
    return SetOneKey{0, false};
}

// For example, 0x48 is found as the grey "Up" and returned as "Up arrow"; 0x1E gives "A", which
// has no spoken row and stays as it is.
std::string key_file_name(uint8_t make) {
    std::string name;
    // Asked before the plain name, or 0x48 would come out as the keypad's 8.
    if (make >= first_grey && make <= last_grey) name = host::key_name(make, true);
    // Serves codes outside the range and also those inside it with no grey key: 0x4C becomes
    // "Kp5", then "Keypad 5".
    if (name.empty()) name = host::key_name(make, false);
    for (const Spoken& s : spoken)
        if (s.table == name) return std::string(s.person);
    // An empty name matches no row above, so a code without a key comes out as "".
    return name;
}

}  // namespace web
