// The BIOS keyboard routine on vector 9 at power-on: set-1 bytes become (scan code, character)
// pairs in the key buffer, for a US keyboard, with Shift, Ctrl, Alt, Caps Lock and Num Lock.
#include "pc/machine.h"

namespace pc {

namespace {

struct KeyChars {
    char normal, shifted;
};

// Characters of the main keys by make code; 0 where a key has none of its own.
constexpr KeyChars main_keys[0x3A] = {
    {0, 0},       {27, 27},     {'1', '!'},  {'2', '@'}, {'3', '#'}, {'4', '$'},   {'5', '%'},   {'6', '^'},
    {'7', '&'},   {'8', '*'},   {'9', '('},  {'0', ')'}, {'-', '_'}, {'=', '+'},   {8, 8},       {9, 0},
    {'q', 'Q'},   {'w', 'W'},   {'e', 'E'},  {'r', 'R'}, {'t', 'T'}, {'y', 'Y'},   {'u', 'U'},   {'i', 'I'},
    {'o', 'O'},   {'p', 'P'},   {'[', '{'},  {']', '}'}, {13, 13},   {0, 0},       {'a', 'A'},   {'s', 'S'},
    {'d', 'D'},   {'f', 'F'},   {'g', 'G'},  {'h', 'H'}, {'j', 'J'}, {'k', 'K'},   {'l', 'L'},   {';', ':'},
    {'\'', '"'},  {'`', '~'},   {0, 0},      {'\\', '|'}, {'z', 'Z'}, {'x', 'X'},  {'c', 'C'},   {'v', 'V'},
    {'b', 'B'},   {'n', 'N'},   {'m', 'M'},  {',', '<'}, {'.', '>'}, {'/', '?'},   {0, 0},       {'*', '*'},
    {0, 0},       {' ', ' '},
};

// Keypad 7 8 9 - 4 5 6 + 1 2 3 0 . (make codes 0x47 to 0x53) with Num Lock on.
constexpr char keypad_digits[13] = {'7', '8', '9', '-', '4', '5', '6', '+', '1', '2', '3', '0', '.'};

constexpr uint8_t code_lctrl = 0x1D, code_lshift = 0x2A, code_rshift = 0x36, code_alt = 0x38;
constexpr uint8_t code_caps = 0x3A, code_num = 0x45;

void store(uint8_t scan, uint8_t character) {
    Machine& m = machine();
    if (m.key_buffer.size() < key_buffer_slots) m.key_buffer.push_back({scan, character});
    // A full buffer drops the key, as the BIOS does (it would beep).
}

bool is_letter(uint8_t code) {
    const char c = main_keys[code].normal;
    return c >= 'a' && c <= 'z';
}

void key_down(uint8_t code, bool extended) {
    Machine& m = machine();
    const bool shift = m.shift_left || m.shift_right;
    if (extended) {
        if (code == 0x1C) store(0x1C, 13);                          // keypad Enter
        else if (code == 0x35) store(0x35, '/');                     // keypad /
        else if (code >= 0x47 && code <= 0x53 && code != 0x4A && code != 0x4C && code != 0x4E)
            store(code, 0);                                          // grey cursor keys
        return;
    }
    if (code >= 0x3B && code <= 0x44) return store(code, 0);  // F1..F10
    if (code == 0x57 || code == 0x58) return store(code, 0);  // F11, F12
    if (code >= 0x47 && code <= 0x53) {
        const char digit = keypad_digits[code - 0x47];
        if (digit == '-' || digit == '+') return store(code, static_cast<uint8_t>(digit));
        if (m.num_lock != shift) return store(code, static_cast<uint8_t>(digit));
        if (code != 0x4C) store(code, 0);  // Home, Up, PgUp, ... as cursor keys
        return;
    }
    if (code >= sizeof main_keys / sizeof main_keys[0]) return;
    const KeyChars k = main_keys[code];
    if (k.normal == 0 && k.shifted == 0) return;
    if (m.alt) return store(code, 0);
    if (m.ctrl) {
        if (is_letter(code)) store(code, static_cast<uint8_t>(k.normal & 0x1F));
        else if (code == 0x1C) store(code, 10);
        return;
    }
    bool upper = shift;
    if (is_letter(code) && m.caps_lock) upper = !upper;
    store(code, static_cast<uint8_t>(upper ? k.shifted : k.normal));
}

}  // namespace

void bios_keyboard_routine() {
    Machine& m = machine();
    const uint8_t byte = inp(0x60);
    if (byte == 0xE0) {
        m.extended_prefix = true;
    } else if (byte == 0xE1) {
        m.extended_prefix = false;  // Pause: nothing for the buffer
    } else {
        const bool extended = m.extended_prefix;
        m.extended_prefix = false;
        const uint8_t code = byte & 0x7F;
        const bool down = (byte & 0x80) == 0;
        if (code == code_lshift || code == code_rshift) {
            // With a prefix these are the keyboard's own fake shifts around grey keys.
            if (!extended) (code == code_lshift ? m.shift_left : m.shift_right) = down;
        } else if (code == code_lctrl) {
            m.ctrl = down;
        } else if (code == code_alt) {
            m.alt = down;
        } else if (code == code_caps || code == code_num) {
            bool& held = code == code_caps ? m.caps_held : m.num_held;
            bool& lock = code == code_caps ? m.caps_lock : m.num_lock;
            if (down && !held) lock = !lock;  // typematic repeats do not toggle again
            held = down;
        } else if (down) {
            key_down(code, extended);
        }
    }
    outp(0x20, 0x20);
}

}  // namespace pc
