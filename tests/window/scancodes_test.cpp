/*
 * Checks the translation from SDL scancodes to set-1 keyboard bytes, first by example and then
 * over the whole scancode range. The examples run each key through set_one_key and set_one_bytes,
 * once as a press and once as a release, and compare the exact bytes. The sweep collects the codes
 * that real keys give and holds them against set_one_keys in both directions. A make code of 0
 * means throughout that a key has no code.
 */
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "host/set_one_keys.h"
#include "host/window/scancodes.h"

namespace {

using host::set_one_bytes;
using host::set_one_key;
using host::SetOneKey;

// One key with the bytes expected when it goes down and when it comes up; both lists stay empty
// for a key that has no code.
struct Case {
    SDL_Scancode scancode;
    std::vector<uint8_t> make, release;
};

// The count that set_one_bytes returns decides how much of the buffer is kept: 0 gives an empty
// list, 2 a prefixed key. Up let go gives 0xE0, 0xC8, which is its make code 0x48 with the top bit
// set.
std::vector<uint8_t> bytes_of(SDL_Scancode sc, bool release) {
    uint8_t out[2] = {0, 0};
    const int n = set_one_bytes(set_one_key(sc), release, out);
    return {out, out + n};
}

TEST(ScanCodes, MakeAndBreakBytes) {
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
        {SDL_SCANCODE_1, {0x02}, {0x82}},
        {SDL_SCANCODE_0, {0x0B}, {0x8B}},
        {SDL_SCANCODE_A, {0x1E}, {0x9E}},
        {SDL_SCANCODE_Z, {0x2C}, {0xAC}},
        {SDL_SCANCODE_P, {0x19}, {0x99}},
        {SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
        {SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
        {SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}},
        {SDL_SCANCODE_RSHIFT, {0x36}, {0xB6}},
        {SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}},
        {SDL_SCANCODE_LALT, {0x38}, {0xB8}},
        {SDL_SCANCODE_GRAVE, {0x29}, {0xA9}},
        {SDL_SCANCODE_F10, {0x44}, {0xC4}},
        {SDL_SCANCODE_F11, {0x57}, {0xD7}},
        {SDL_SCANCODE_F12, {0x58}, {0xD8}},
        {SDL_SCANCODE_NUMLOCKCLEAR, {0x45}, {0xC5}},
        {SDL_SCANCODE_SCROLLLOCK, {0x46}, {0xC6}},
        // the keypad without prefix, its grey twins with it
        {SDL_SCANCODE_KP_8, {0x48}, {0xC8}},
        {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
        {SDL_SCANCODE_KP_0, {0x52}, {0xD2}},
        {SDL_SCANCODE_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
        {SDL_SCANCODE_KP_PERIOD, {0x53}, {0xD3}},
        {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
        {SDL_SCANCODE_KP_MULTIPLY, {0x37}, {0xB7}},
        {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
        {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
        {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
        {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
        {SDL_SCANCODE_HOME, {0xE0, 0x47}, {0xE0, 0xC7}},
        {SDL_SCANCODE_END, {0xE0, 0x4F}, {0xE0, 0xCF}},
        {SDL_SCANCODE_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}},
        {SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
        {SDL_SCANCODE_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
        {SDL_SCANCODE_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
        {SDL_SCANCODE_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
        // keys the PC keyboard of the machine does not have
        {SDL_SCANCODE_LGUI, {}, {}},
        {SDL_SCANCODE_F13, {}, {}},
        {SDL_SCANCODE_UNKNOWN, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        EXPECT_EQ(bytes_of(c.scancode, false), c.make);
        EXPECT_EQ(bytes_of(c.scancode, true), c.release);
    }
}

TEST(ScanCodes, ScancodesPastTheTableHaveNoCode) {
    // SDL_NUM_SCANCODES is one past the last index of the sweep below, so this is the nearest
    // value out of range.
    EXPECT_EQ(set_one_key(SDL_NUM_SCANCODES).make, 0);
}

// Whatever a key script can press, a real keyboard can press too, with the same bytes.
TEST(ScanCodes, EveryKeyOfTheKeyTableHasARealKey) {
    // The prefix flag is part of the identity: keypad 8 and Up share make code 0x48 and differ
    // only in it.
    std::set<std::pair<uint8_t, bool>> reachable;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const SetOneKey k = set_one_key(static_cast<SDL_Scancode>(sc));
        // Keys without a code would otherwise all meet at 0 and count as duplicates.
        if (k.make == 0) continue;
        EXPECT_TRUE(reachable.insert({k.make, k.extended}).second) << "two keys give " << int(k.make);
    }
    for (const host::NamedKey& k : host::set_one_keys)
        EXPECT_TRUE(reachable.count({k.key.make, k.key.extended})) << k.name;
    // Each table entry was looked up above, so equal sizes also rule out a real key whose code the
    // table lacks, as long as the table repeats none.
    EXPECT_EQ(reachable.size(), std::size(host::set_one_keys));
}

}  // namespace
