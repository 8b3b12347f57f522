// The key help's lines: each player's keys by name as the key file on the drive binds them.
#include "host/key_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/pad_layout.h"
#include "support/folder.h"

namespace host {
namespace {

// The game's own layout: each player's turbo, turn left, turn right, charge, fire in the file.
constexpr PadLayout game{key_spelt("Space"), key_spelt("Esc"), "zorvane.kbd", {{{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}}}};

// The row of an action: its name, then player 1's key and player 2's, in their columns.
std::string row(const std::vector<std::string>& lines, const std::string& action) {
    for (const std::string& line : lines)
        if (line.rfind(action + " ", 0) == 0) return line;
    return "";
}

TEST(KeyHelp, EachPlayersKeysByNameFromTheKeyFileOnTheDrive) {
    support::Folder mine("key-help-mine", false), installed("key-help-installed", false);
    installed.write("zorvane.kbd", "\x11\x1E\x20\x1F\x2A\x48\x4B\x4D\x50\x36");
    const pc::Drive drive{mine.path.string(), {installed.path.string()}};
    std::vector<std::string> lines = key_help_lines(pad_key_map(game, drive));
    EXPECT_EQ(row(lines, "turbo"), "turbo       W            Up");
    EXPECT_EQ(row(lines, "turn left"), "turn left   A            Left");
    EXPECT_EQ(row(lines, "turn right"), "turn right  D            Right");
    EXPECT_EQ(row(lines, "charge"), "charge      S            Down");
    EXPECT_EQ(row(lines, "fire"), "fire        LShift       RShift");

    // The player's own file comes first, as the machine reads it; a place it leaves unbound says so.
    mine.write("zorvane.kbd", std::string("\x10\x00\x47\x1C\x39\x2B", 6));
    lines = key_help_lines(pad_key_map(game, drive));
    EXPECT_EQ(row(lines, "turbo"), "turbo       Q            Backslash");
    EXPECT_EQ(row(lines, "turn left"), "turn left   -            -");
    EXPECT_EQ(row(lines, "turn right"), "turn right  Home         -") << "the grey key, as the keyboard sends it";
    EXPECT_EQ(row(lines, "charge"), "charge      Enter        -");
    EXPECT_EQ(row(lines, "fire"), "fire        Space        -") << "past the end of a short file";
}

TEST(KeyHelp, NoHelpWhereNoPlayerHasAKey) {
    support::Folder empty("key-help-empty", false);
    const pc::Drive drive{empty.path.string(), {}};
    EXPECT_TRUE(key_help_lines(pad_key_map(game, drive)).empty()) << "no key file";
    empty.write("zorvane.kbd", "\x11\x1E\x20\x1F\x2A\x48\x4B\x4D\x50\x36");
    EXPECT_TRUE(key_help_lines(pad_key_map(PadLayout{.start = key_spelt("Space"), .back = key_spelt("Esc")}, drive)).empty())
        << "a program whose controllers press only Start and Back, as the intro";
}

}  // namespace
}  // namespace host
