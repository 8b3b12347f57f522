#include "host/pad_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "support/folder.h"

namespace host {
namespace {

using support::Folder;

// The game's own layout: each player's turbo, turn left, turn right, charge, fire in the file.
constexpr PadLayout game{key_spelt("Space"), key_spelt("Esc"), "zorvane.kbd", {{{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}}}};

TEST(PadLayout, ThePlayersKeysComeFromTheBindingsFileWhereTheMachineFindsIt) {
    Folder mine("pad-layout-mine", false), installed("pad-layout-installed", false);
    installed.write("zorvane.kbd", "\x11\x1E\x20\x1F\x2A\x48\x4B\x4D\x50\x36");
    const pc::Drive drive{mine.path.string(), {installed.path.string()}};

    PadKeyMap keys = pad_key_map(game, drive);
    EXPECT_EQ(keys.start, key_spelt("Space"));
    EXPECT_EQ(keys.back, key_spelt("Esc"));
    const PadPlayerKeys one = keys.players[0], two = keys.players[1];
    EXPECT_EQ(one.turbo, key_spelt("W"));
    EXPECT_EQ(one.turn_left, key_spelt("A"));
    EXPECT_EQ(one.turn_right, key_spelt("D"));
    EXPECT_EQ(one.charge, key_spelt("S"));
    EXPECT_EQ(one.fire, key_spelt("LShift"));
    // The cursor keys' codes are the grey keys', as the keyboard sends them.
    EXPECT_EQ(two.turbo, key_spelt("Up"));
    EXPECT_EQ(two.turn_left, key_spelt("Left"));
    EXPECT_EQ(two.turn_right, key_spelt("Right"));
    EXPECT_EQ(two.charge, key_spelt("Down"));
    EXPECT_EQ(two.fire, key_spelt("RShift"));

    // The player's own file, in the writable folder, comes first; what it lacks stays unbound.
    mine.write("zorvane.kbd", std::string("\x10\x00\x9E\x1C", 4));
    keys = pad_key_map(game, drive);
    EXPECT_EQ(keys.players[0].turbo, key_spelt("Q"));
    EXPECT_EQ(keys.players[0].turn_left.make, 0) << "0 binds nothing";
    EXPECT_EQ(keys.players[0].turn_right.make, 0) << "no make code";
    EXPECT_EQ(keys.players[0].charge, key_spelt("Enter")) << "the main Enter, not the keypad's";
    EXPECT_EQ(keys.players[1].fire.make, 0) << "past the end of a short file";
    EXPECT_TRUE(keys.presses_anything());
}

TEST(PadLayout, WithoutAFileOnlyStartAndBackPress) {
    Folder empty("pad-layout-empty", false);
    const pc::Drive drive{empty.path.string(), {}};
    PadKeyMap keys = pad_key_map(game, drive);
    EXPECT_EQ(keys.start, key_spelt("Space"));
    for (const PadPlayerKeys& p : keys.players)
        for (SetOneKey k : {p.turn_left, p.turn_right, p.fire, p.charge, p.turbo}) EXPECT_EQ(k.make, 0);

    empty.write("zorvane.kbd", "\x11\x1E\x20\x1F\x2A\x48\x4B\x4D\x50\x36");
    EXPECT_FALSE(pad_key_map(PadLayout{}, drive).presses_anything()) << "a program that gives no layout";
    PadLayout elsewhere = game;
    elsewhere.bindings_file = "../zorvane.kbd";  // not a name of the drive
    EXPECT_EQ(pad_key_map(elsewhere, drive).players[0].turbo.make, 0);
}

}  // namespace
}  // namespace host
