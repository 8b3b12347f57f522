#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "pc/machine.h"
#include "support/png_read.h"
#include "support/run_program.h"

namespace {

using scenario::Folder;
namespace fs = std::filesystem;

// The text cell at pixel (x0, y0) shows `c` as the BIOS teletype draws it: colour 15 on 0.
bool cell_shows(const Shot& s, int x0, int y0, char c) {
    const uint8_t* glyph = pc::glyph8x8(static_cast<uint8_t>(c));
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            if (s.at(x0 + col, y0 + row) != ((glyph[row] & (0x80 >> col)) ? 15 : 0)) return false;
    return true;
}

struct GameRun {
    scenario::Result result;
    Shot screen;
};

GameRun play(Folder& f, const std::string& script, std::vector<std::string> extra = {}) {
    f.write("keys.txt", script);
    // The bound keeps a match that never ends from running for ever.
    std::vector<std::string> args = {"--headless", "--input", (f / "keys.txt").string(), "--screen-out",
                                     (f / "screen.png").string(), "--until", "#20000"};
    args.insert(args.end(), extra.begin(), extra.end());
    GameRun r;
    r.result = scenario::run(f, "zorvane", args);
    read_png((f / "screen.png").string(), r.screen);
    return r;
}

// The title screen at 0 ms (copy #1) waits a second, then for a key: Space at 1500 ms starts a
// match whose first frame is copy #2. A byte stamped #N reaches the key step of frame N - 1.
std::string start_match() { return "1500 down Space\n1600 up Space\n"; }

// A ship's own blast weakens it: player 2 charges to the limit (the shell then launches by
// itself, right at the ship) and bursts it at once with a fresh press of fire, twice. With the
// default keys: Down charges, Right Shift fires; S and Left Shift for player 1.
std::string self_destruct(const std::string& charge, const std::string& fire) {
    std::ostringstream s;
    for (int start : {10, 100}) {
        s << "#" << start << " down " << charge << "\n#" << start + 2 << " up " << charge << "\n";
        s << "#" << start + 81 << " down " << fire << "\n#" << start + 83 << " up " << fire << "\n";
    }
    return s.str();
}

TEST(Title, TheFirstTitleShowsNoWinsAtTheirCells) {
    Folder f("title-first");
    const GameRun r = play(f, "");
    EXPECT_EQ(r.result.status, 0) << r.result.err;
    ASSERT_TRUE(r.screen.indexed);
    EXPECT_TRUE(cell_shows(r.screen, 216, 120, '0'));
    EXPECT_TRUE(cell_shows(r.screen, 240, 120, '0'));
    EXPECT_EQ(r.screen.palette[235], (std::array<uint8_t, 3>{255, 255, 255}));  // the title palette
}

struct MatchCase {
    const char* what;
    std::string script;
    char first, second;
};

TEST(Title, CountsAfterAMatch) {
    const MatchCase cases[] = {
        {"player 2's ship destroyed: player 1 wins", start_match() + self_destruct("Down", "RShift"), '1', '0'},
        {"player 1's ship destroyed: player 2 wins", start_match() + self_destruct("S", "LShift"), '0', '1'},
        {"both destroyed in one frame: no winner",
         start_match() + self_destruct("Down", "RShift") + self_destruct("S", "LShift"), '0', '0'},
        {"Esc: no winner", start_match() + "#30 down Esc\n#31 up Esc\n", '0', '0'},
    };
    for (const auto& c : cases) {
        Folder f("title-match");
        // Keys in one script must come in order of their stamps.
        std::istringstream in(c.script);
        std::multimap<int, std::string> by_copy;
        std::string ms_lines, line;
        while (std::getline(in, line))
            if (line[0] == '#') by_copy.emplace(std::stoi(line.substr(1)), line);
            else ms_lines += line + "\n";
        std::string script = ms_lines;
        for (const auto& [n, l] : by_copy) script += l + "\n";
        const GameRun r = play(f, script);
        EXPECT_EQ(r.result.status, 0) << c.what << r.result.err;
        EXPECT_TRUE(cell_shows(r.screen, 216, 120, c.first)) << c.what;
        EXPECT_TRUE(cell_shows(r.screen, 240, 120, c.second)) << c.what;
    }
}

TEST(Title, AnyOtherKeyRedrawsTheTitleAndXQuits) {
    Folder f("title-keys");
    const GameRun r = play(f, "1500 down A\n1600 up A\n3000 down Enter\n3100 up Enter\n",
                       {"--shots", (f / "shots").string()});
    EXPECT_EQ(r.result.status, 0);
    // Each key gave a mode reset and the title again, read anew: three copies of the picture
    // (the counts are printed after the copy, straight onto the screen).
    const std::string picture = f.read("title.raw");
    for (const char* n : {"frame-000001.png", "frame-000002.png", "frame-000003.png"}) {
        Shot s;
        ASSERT_TRUE(read_png((f / "shots" / n).string(), s)) << n;
        EXPECT_EQ(std::string(s.pixels.begin(), s.pixels.end()), picture) << n;
        EXPECT_EQ(s.palette[235], (std::array<uint8_t, 3>{255, 255, 255})) << n;
    }
    EXPECT_FALSE(fs::exists(f / "shots/frame-000004.png"));

    Folder q("title-quit");
    const GameRun x = play(q, "1500 down LShift\n1550 down X\n1600 up X\n1650 up LShift\n");
    EXPECT_EQ(x.result.status, 0);
    EXPECT_EQ(x.result.err, "");  // the game ended by itself, not by the script running out
    EXPECT_EQ(x.screen.width, 640);  // text mode at the end
}

TEST(Title, AConsoleKeyWithTwoCodesRunsTheLoopOncePerCode) {
    // F1 gives 0 and then its scan code 0x3B (";"): two title passes, then X quits.
    Folder f("title-f1");
    const GameRun r = play(f, "1500 down F1\n1600 up F1\n5000 down X\n5100 up X\n", {"--shots", (f / "shots").string()});
    EXPECT_EQ(r.result.status, 0);
    EXPECT_TRUE(fs::exists(f / "shots/frame-000003.png"));
    EXPECT_FALSE(fs::exists(f / "shots/frame-000004.png"));
}

TEST(Title, MissingFilesAreSaid) {
    Folder f("title-missing", false);
    const GameRun r = play(f, "");
    EXPECT_NE(r.result.status, 0);
    EXPECT_NE(r.result.err.find("title.raw is missing in " + fs::canonical(f.path).string()), std::string::npos)
        << r.result.err;
    EXPECT_NE(r.result.err.find("zorvane.kbd is missing"), std::string::npos) << r.result.err;
    EXPECT_EQ(r.screen.width, 640);  // back in text mode
}

// The title screen waits for a key for ever: how a headless run of it ends, and what it says.
TEST(Title, AHeadlessRunWaitingForAKeySaysWhyItEnded) {
    struct Case {
        std::vector<std::string> args;
        std::string said;  // on stderr
    } cases[] = {
        {{"--headless"}, "zorvane: the program waits for a key, and no key script was given (--input FILE)\n"},
        {{"--headless", "--input", "keys.txt"}, "zorvane: the program waits for a key, and the key script has no more events\n"},
        {{"--headless", "--until", "8000"}, ""},  // ends at its stamp, though no copy comes
    };
    for (const auto& c : cases) {
        Folder f("title-ends");
        f.write("keys.txt", "1500 down A\n1600 up A\n");
        const auto r = scenario::run(f, "zorvane", c.args);
        EXPECT_EQ(r.status, 0) << c.args.back();
        EXPECT_EQ(r.err, c.said) << c.args.back();
    }
}

}  // namespace
