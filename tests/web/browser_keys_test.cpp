/*
 * Pins the number and flag that browser key codes translate to, one table row per code.
 */
#include "web/browser_keys.h"

#include <gtest/gtest.h>

namespace web {
namespace {

// The flag separates keys sharing a number: ArrowUp and Numpad8 are both 0x48. Unmatched codes,
// the empty one included, give zero and false.
TEST(BrowserKeys, PlacesBecomeTheKeysOfTheTable) {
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
    // EXPECT lets later rows run after a mismatch.
    for (const auto& c : cases) EXPECT_EQ(key_for_browser_code(c.code), c.key) << c.code;
}

}  // namespace
}  // namespace web
