/*
 * Checks two key lookups against fixed tables: from a browser's key code to a make code and flag,
 * and from a make code to the name shown for it.
 */
#include "web/browser_keys.h"

#include <gtest/gtest.h>

#include <iterator>

namespace web {
namespace {

TEST(BrowserKeys, PlacesBecomeTheKeysOfTheTable) {
    // ArrowUp and Numpad8 share make code 0x48, so only the flag tells them apart. A code with no
    // key here gives {0, false}.
    const struct {
        const char* code;
        host::SetOneKey key;
    } cases[] = {
        {"KeyW", {0x11, false}},       {"ShiftLeft", {0x2A, false}},  {"ShiftRight", {0x36, false}},
        {"ArrowUp", {0x48, true}},     {"Numpad8", {0x48, false}},    {"Enter", {0x1C, false}},
        {"NumpadEnter", {0x1C, true}}, {"Escape", {0x01, false}},     {"Space", {0x39, false}},
        {"AltRight", {0x38, true}},    {"MetaLeft", {0, false}},      {"", {0, false}},
        {"keyw", {0, false}},  // codes are exact, unlike script names
    };
    for (const auto& c : cases) EXPECT_EQ(key_for_browser_code(c.code), c.key) << c.code;
}

// Every make code the key file may hold, from 0x01 on, by the name the page shows for it.
TEST(BrowserKeys, TheKeyFilesCodesHaveThePagesNames) {
    // The index is the make code less one: Enter at 27 is 0x1C. The three empty strings stand for
    // 0x54 to 0x56 and keep F11 at 0x57.
    const char* const names[] = {
        "Esc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "Backspace", "Tab",
        "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "Enter", "Ctrl",
        "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'", "`", "Left Shift", "\\",
        "Z", "X", "C", "V", "B", "N", "M", ",", ".", "/", "Right Shift", "Keypad *", "Alt", "Space", "Caps Lock",
        "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "Num Lock", "Scroll Lock",
        "Home", "Up arrow", "Page Up", "Keypad -", "Left arrow", "Keypad 5", "Right arrow", "Keypad +",
        "End", "Down arrow", "Page Down", "Insert", "Delete", "", "", "", "F11", "F12",
    };
    // Goes on past the last entry, F12 at 0x58, so 0x59 to 0x7F must give an empty name.
    for (int make = 1; make < 0x80; ++make) {
        const std::size_t i = static_cast<std::size_t>(make - 1);
        EXPECT_EQ(key_file_name(static_cast<uint8_t>(make)), i < std::size(names) ? names[i] : "") << make;
    }
    // Checked apart, since make - 1 would be no valid index for zero.
    EXPECT_EQ(key_file_name(0), "");
}

}  // namespace
}  // namespace web
