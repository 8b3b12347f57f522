/*
 * Drives PadKeys with controller events and checks the keyboard bytes that come out. Buttons and
 * stick moves become holds on keys in a KeyFeed, which merges them with holds from the keyboard;
 * hand_in() then passes the resulting make and break bytes to a sink. Controllers are given
 * players in the order they connect, so a test connects them before pressing. Time is handed in
 * with each button event, which lets the long press of Start be tested without waiting.
 */
#include "host/pad_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = PadKeys::Clock;
using std::chrono::milliseconds;

// Collects the bytes in the order they are handed in, so the comparisons check order as well as
// content.
struct Keys final : pc::KeySink {
    Bytes got;
    void key_byte(uint8_t b) override { got.push_back(b); }
};

// Player 1 on the default keys (W A D S, left Shift), player 2 on the cursor keys and right
// Shift; Start is Space, Back is Esc.
PadKeyMap game_keys() {
    PadKeyMap m;
    m.start = key_spelt("Space");
    m.back = key_spelt("Esc");
    // The fields go in the order turn left, turn right, fire, charge, turbo; swapping two would
    // still compile and quietly give a player the wrong controls.
    m.players[0] = {key_spelt("A"), key_spelt("D"), key_spelt("LShift"), key_spelt("S"), key_spelt("W")};
    m.players[1] = {key_spelt("Left"), key_spelt("Right"), key_spelt("RShift"), key_spelt("Down"), key_spelt("Up")};
    return m;
}

// One set of controllers with its own feed. The feed is declared before the PadKeys because
// members are built in that order and the PadKeys is constructed with it.
struct Pads {
    KeyFeed feed;
    PadKeys pads;
    // Stands still until a test moves it, so presses made in a row share one moment.
    Clock::time_point now{};
    explicit Pads(int first_player = 0, PadKeyMap keys = game_keys()) : pads(feed, keys, first_player) {}
    void press(int pad, PadButton b) { pads.button(pad, b, true, now); }
    void release(int pad, PadButton b) { pads.button(pad, b, false, now); }
    // Handing in empties the feed: a second call returns just what has happened since the first.
    // The tests rely on this to check one stretch of events at a time.
    Bytes bytes() {
        Keys k;
        feed.hand_in(k);
        return k.got;
    }
};

// A break byte is the make byte with the top bit set, so A gives 0x1E and then 0x9E. The cursor
// keys carry the prefix 0xE0 before both, which is why they take four bytes. Buttons with empty
// lists are expected to press nothing.
TEST(PadKeys, EachButtonPressesItsPlayersKey) {
    const struct {
        PadButton button;
        Bytes player1, player2;
    } cases[] = {
        {PadButton::dpad_left, {0x1E, 0x9E}, {0xE0, 0x4B, 0xE0, 0xCB}},
        {PadButton::dpad_right, {0x20, 0xA0}, {0xE0, 0x4D, 0xE0, 0xCD}},
        {PadButton::south, {0x2A, 0xAA}, {0x36, 0xB6}},                     // fire
        {PadButton::west, {0x1F, 0x9F}, {0xE0, 0x50, 0xE0, 0xD0}},          // charge
        {PadButton::east, {0x11, 0x91}, {0xE0, 0x48, 0xE0, 0xC8}},          // turbo
        {PadButton::right_shoulder, {0x11, 0x91}, {0xE0, 0x48, 0xE0, 0xC8}},  // turbo too
        {PadButton::start, {0x39, 0xB9}, {0x39, 0xB9}},
        {PadButton::back, {0x01, 0x81}, {0x01, 0x81}},
        {PadButton::north, {}, {}},
        {PadButton::left_shoulder, {}, {}},
        {PadButton::dpad_up, {}, {}},
    };
    for (const auto& c : cases) {
        Pads p;
        // The higher number connects first, which shows that order of connection and not the
        // number decides the player: 7 is player 1, 3 is player 2.
        p.pads.connected(7);
        p.pads.connected(3);
        for (int pad : {7, 3}) {
            p.press(pad, c.button);
            p.press(pad, c.button);  // the same state again: nothing
            p.release(pad, c.button);
            EXPECT_EQ(p.bytes(), pad == 7 ? c.player1 : c.player2) << static_cast<int>(c.button) << " on pad " << pad;
        }
    }
}

TEST(PadKeys, PlayersGoByConnectionAndFreePlayersAreTakenAgain) {
    Pads p;
    p.pads.connected(5);
    p.pads.connected(2);
    p.pads.connected(9);
    EXPECT_EQ(p.pads.player_of(5), 0);
    EXPECT_EQ(p.pads.player_of(2), 1);
    EXPECT_EQ(p.pads.player_of(9), -1);  // a third plays nobody, but runs the title
    // Fire belongs to a player and so gives nothing from this controller, while Start is shared
    // and gives the make byte of Space.
    p.press(9, PadButton::south);
    p.press(9, PadButton::start);
    EXPECT_EQ(p.bytes(), Bytes{0x39});
    // This controller held nothing, so its going sends no bytes, and the Space still held by pad 9
    // is not broken either.
    p.pads.disconnected(5);
    EXPECT_EQ(p.bytes(), Bytes{});
    p.pads.connected(4);
    EXPECT_EQ(p.pads.player_of(4), 0);

    // Players are counted from 0 here, so 1 makes the first controller player 2; the second one
    // then gets the player left over.
    Pads second(1);  // --pad-player 2
    second.pads.connected(1);
    second.pads.connected(2);
    EXPECT_EQ(second.pads.player_of(1), 1);
    EXPECT_EQ(second.pads.player_of(2), 0);
    EXPECT_EQ(second.pads.player_of(3), -1);  // never connected
}

// A controller and the keyboard, or two controls of one controller, holding one key: one make,
// and one break when the last lets go.
TEST(PadKeys, HoldsOfOneKeyMerge) {
    Pads p;
    p.pads.connected(1);
    p.press(1, PadButton::dpad_left);
    p.feed.down(key_spelt("A"), false, false);
    // The key A now has three holders: the d-pad, the keyboard and the stick. The two controls of
    // the pad let go next, yet no break may come until the keyboard does.
    p.pads.stick(1, -0.9);
    p.release(1, PadButton::dpad_left);
    p.pads.stick(1, 0);
    EXPECT_EQ(p.bytes(), Bytes{0x1E});
    p.feed.up(key_spelt("A"));
    EXPECT_EQ(p.bytes(), Bytes{0x9E});
    // East and the right shoulder both mean turbo, so they share the key W and its single make
    // byte 0x11.
    p.press(1, PadButton::east);
    p.press(1, PadButton::right_shoulder);
    p.release(1, PadButton::east);
    EXPECT_EQ(p.bytes(), Bytes{0x11});
    p.release(1, PadButton::right_shoulder);
    EXPECT_EQ(p.bytes(), Bytes{0x91});
}

TEST(PadKeys, AControllerUnpluggedLetsGoOfWhatItHeld) {
    Pads p;
    p.pads.connected(1);
    p.pads.connected(2);
    p.press(1, PadButton::west);
    // Full right holds D, which sends 0x20. Space is then pressed from both controllers but
    // appears once in the bytes.
    p.pads.stick(1, 1.0);
    p.press(2, PadButton::start);
    p.press(1, PadButton::start);
    EXPECT_EQ(p.bytes(), (Bytes{0x1F, 0x20, 0x39}));
    p.pads.disconnected(1);
    EXPECT_EQ(p.bytes(), (Bytes{0xA0, 0x9F}));  // Space stays: the other controller holds it
    // If this late release still counted, S would be let go a second time; the check below expects
    // nothing but the break of Space.
    p.release(1, PadButton::west);                // from a controller gone: nothing
    p.pads.disconnected(2);
    EXPECT_EQ(p.bytes(), Bytes{0xB9});
}

// The stick turns once pushed past half way and stops once back within 0.3.
TEST(PadKeys, TheStickHasADeadZoneWithHysteresis) {
    const struct {
        const char* what;
        std::vector<double> x;
        Bytes bytes;
    } cases[] = {
        {"resting and trembling", {0.0, 0.1, -0.2, 0.45, -0.49, 0.3}, {}},
        {"pushed right and back", {0.2, 0.5, 0.9, 0.1}, {0x20, 0xA0}},
        {"trembling at the edge stays on", {0.6, 0.45, 0.55, 0.31, 0.49}, {0x20}},
        {"back within the release, then trembling below the press", {-0.6, -0.29, -0.45, -0.31}, {0x1E, 0x9E}},
        {"from full left to full right", {-1.0, 1.0, 0.0}, {0x1E, 0x9E, 0x20, 0xA0}},
    };
    for (const auto& c : cases) {
        Pads p;
        p.pads.connected(1);
        for (double x : c.x) p.pads.stick(1, x);
        EXPECT_EQ(p.bytes(), c.bytes) << c.what;
    }
}

// pause_due() tells when the pause falls due, and take_pause() reports it once and clears it. The
// limit itself counts: 999 ms is too soon, 1000 ms is enough.
TEST(PadKeys, StartHeldASecondPausesOnce) {
    Pads p;
    p.pads.connected(1);
    EXPECT_FALSE(p.pads.pause_due());
    p.press(1, PadButton::start);
    ASSERT_TRUE(p.pads.pause_due());
    EXPECT_EQ(*p.pads.pause_due() - p.now, PadKeys::pause_hold);
    EXPECT_FALSE(p.pads.take_pause(p.now + milliseconds(999)));
    EXPECT_TRUE(p.pads.take_pause(p.now + milliseconds(1000)));
    EXPECT_FALSE(p.pads.take_pause(p.now + milliseconds(5000))) << "held on: once";
    EXPECT_FALSE(p.pads.pause_due());
    p.release(1, PadButton::start);
    p.now += milliseconds(6000);
    // A new press starts a new count from 6000 ms. Asking at 7500 ms would be late enough, but the
    // release in between has cancelled it.
    p.press(1, PadButton::start);  // pressed again: the next one
    EXPECT_FALSE(p.pads.take_pause(p.now + milliseconds(500)));
    p.release(1, PadButton::start);
    EXPECT_FALSE(p.pads.take_pause(p.now + milliseconds(1500))) << "let go before the second";

    // With no key bound to Start, holding it does not pause either.
    PadKeyMap no_start = game_keys();
    no_start.start = {};
    Pads setup(0, no_start);
    setup.pads.connected(1);
    setup.press(1, PadButton::start);
    EXPECT_FALSE(setup.pads.take_pause(setup.now + milliseconds(2000))) << "Start presses nothing here";
}

// One bound key is enough, even if it belongs to the second player and Start and Back are empty.
TEST(PadKeys, AMapOfNoKeysPressesNothing) {
    EXPECT_FALSE(PadKeyMap{}.presses_anything());
    EXPECT_TRUE(game_keys().presses_anything());
    PadKeyMap only_fire;
    only_fire.players[1].fire = key_spelt("X");
    EXPECT_TRUE(only_fire.presses_anything());
}

}  // namespace
}  // namespace host
