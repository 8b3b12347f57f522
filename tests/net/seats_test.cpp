/*
 * Checks how Seats translates key bytes. Built from both players' bindings and its own player's
 * number, it turns a key of the other player into its own key for the same action and passes other
 * bytes through. Bit 0x80 marks a release and has to survive the change.
 */
#include "net/seats.h"

#include <gtest/gtest.h>

#include "app/game_controller_keys.h"

namespace net {
namespace {

const std::vector<uint8_t> defaults(kb::default_bindings, kb::default_bindings + kb::slots);
constexpr auto game = app::game_bindings.players;

TEST(Seats, AKeyOfTheOtherSeatIsTakenAsTheSameActionOfOnesOwn) {
    // Players are counted from 0, so 1 is player 2.
    const Seats one(defaults, game, 0), two(defaults, game, 1);
    const struct {
        const char* what;
        const Seats& seats;
        uint8_t byte, own;
    } cases[] = {
        {"player 1's own turn left", one, kb::key_a, kb::key_a},
        {"player 2's turn left on player 1's keyboard", one, kb::key_left, kb::key_a},
        {"and its release", one, kb::key_left | 0x80, kb::key_a | 0x80},
        {"player 2's fire on player 1's keyboard", one, kb::key_right_shift, kb::key_left_shift},
        {"player 1's turbo on player 2's keyboard", two, kb::key_w, kb::key_up},
        {"player 1's charge released on player 2's keyboard", two, kb::key_s | 0x80, kb::key_down | 0x80},
        {"player 2's own", two, kb::key_down, kb::key_down},
        {"a key of neither seat", two, 0x39, 0x39},
        {"Esc", one, 0x01, 0x01},
        {"the extended prefix", one, 0xE0, 0xE0},
        {"the pause prefix", two, 0xE1, 0xE1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.seats.own_byte(c.byte), c.own) << c.what;
}

TEST(Seats, BindingsThatAreMissingOrSharedTranslateNothingTheyShouldNot) {
    // A missing zorvane.kbd leaves every binding 0, a short one the rest.
    const Seats none({}, game, 0);
    EXPECT_EQ(none.own_byte(kb::key_left), kb::key_left);
    // Byte 0 equals every missing binding and still must not count as a bound key.
    EXPECT_EQ(none.own_byte(0x00), 0x00);
    // Player 1's five keys and player 2's first, so only turbo has a partner.
    const Seats half({kb::key_w, kb::key_a, kb::key_d, kb::key_s, kb::key_left_shift, kb::key_up}, game, 1);
    EXPECT_EQ(half.own_byte(kb::key_w), kb::key_up);
    EXPECT_EQ(half.own_byte(kb::key_a), kb::key_a) << "player 2 has no key to turn left with";
    // One key for both players' fire: on either keyboard it stays that key.
    std::vector<uint8_t> shared = defaults;
    // Slot 9 is player 2's fire, which now equals player 1's.
    shared[9] = kb::key_left_shift;
    EXPECT_EQ(Seats(shared, game, 1).own_byte(kb::key_left_shift), kb::key_left_shift);
}

}  // namespace
}  // namespace net
