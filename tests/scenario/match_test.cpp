#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/png_read.h"
#include "support/run_program.h"

namespace {

using scenario::Folder;

// Player 1 on W A D S and left Shift, player 2 on the cursor keys and right Shift. Copy #1 is
// the title screen (Space starts the match), so frame n of the match is copy n + 1.
const std::string bindings = "\x11\x1E\x20\x1F\x2A\x48\x4B\x4D\x50\x36";
const std::string start_match = "0 down Space\n10 up Space\n";

struct GameRun {
    Folder folder;
    explicit GameRun(const std::string& name) : folder(name) { folder.write("zorvane.kbd", bindings); }
    scenario::Result play(const std::string& script, std::vector<std::string> args, bool start = true) {
        folder.write("keys.txt", (start ? start_match : "") + script);
        args.insert(args.begin(), {"--headless", "--input", (folder / "keys.txt").string(), "--shots",
                                   (folder / "shots").string()});
        return scenario::run(folder, "zorvane", args);
    }
    Shot shot(int copy) const {
        char name[32];
        std::snprintf(name, sizeof name, "shots/frame-%06d.png", copy);
        Shot s;
        EXPECT_TRUE(read_png((folder / name).string(), s)) << name;
        EXPECT_TRUE(s.indexed) << name;
        return s;
    }
};

int count(const Shot& s, int x0, int y0, int x1, int y1, int lo, int hi) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += s.at(x, y) >= lo && s.at(x, y) <= hi;
    return n;
}
int arena(const Shot& s, int lo, int hi) { return count(s, 0, 0, 199, 199, lo, hi); }
int blasts(const Shot& s) { return arena(s, 141, 155); }

// Rows of a standing strength bar with its bottom at `by`: the fill's length and its colour.
void expect_strength(const Shot& s, int by, int length, int colour) {
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s.at(300 + i, by - 50), 200) << "end mark";
        for (int j = 0; j < 50; ++j) EXPECT_EQ(s.at(300 + i, by - j), j < length ? colour : 0) << by << " row " << by - j;
    }
}

TEST(Zorvane, FirstFrame) {
    GameRun r("match-first");
    const auto res = r.play("", {"--shot-at", "#2", "--until", "#2"});
    ASSERT_EQ(res.status, 0) << res.err;
    const Shot s = r.shot(2);

    for (int y = 0; y < 200; ++y) EXPECT_EQ(s.at(200, y), y % 2 == 0 ? 150 : 0) << y;
    for (int base : {0, 100}) {
        EXPECT_GT(count(s, 220, base + 20, 279, base + 74, 1, 91), 300) << "icon";
        expect_strength(s, base + 70, 50, 175);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(count(s, 230, base + 80 - i, 309, base + 80 - i, 185, 185), 80) << "fuel full";
            EXPECT_EQ(s.at(310, base + 80 - i), 200);
            EXPECT_EQ(count(s, 230, base + 90 - i, 309, base + 90 - i, 0, 0), 80) << "no charge";
            EXPECT_EQ(s.at(310, base + 90 - i), 200);
        }
    }
    // At zoom 130/300 the ships are 26 pixels across around (35, 35) and (165, 165); nothing
    // else is in the arena.
    const int ship1 = count(s, 22, 22, 47, 47, 1, 91), ship2 = count(s, 152, 152, 177, 177, 1, 91);
    EXPECT_GT(ship1, 50);
    EXPECT_GT(ship2, 50);
    EXPECT_EQ(arena(s, 1, 255), ship1 + ship2);
}

// Player 1 turns right for 24 frames, charges from frame 1 and fires in frame 25 (size 2.4),
// then bursts the shell in frame 77 right beside player 2's ship.
TEST(Zorvane, AShotBurstBesideTheOtherShipWeakensIt) {
    GameRun r("match-shot");
    const auto res = r.play(
        "#2 down D\n#2 down S\n#3 up S\n#26 up D\n#26 down LShift\n#27 up LShift\n#78 down LShift\n#79 up LShift\n",
        {"--shot-at", "#26,#78,#79,#80", "--until", "#80"});
    ASSERT_EQ(res.status, 0) << res.err;

    const Shot charged = r.shot(26);  // charge 2.4 of 7.9: 25 pixels, colour 191
    EXPECT_EQ(count(charged, 230, 90, 309, 90, 191, 191), 25);
    const Shot flying = r.shot(78);
    EXPECT_GT(arena(flying, 101, 135), 0);
    EXPECT_EQ(blasts(flying), 0);
    EXPECT_EQ(count(flying, 230, 90, 309, 90, 1, 255), 0) << "the charge went with the shell";

    const Shot burst = r.shot(79);  // the blast is drawn; the strength goes while the ship is drawn
    EXPECT_GT(blasts(burst), 100);
    EXPECT_EQ(arena(burst, 101, 135), 0);
    expect_strength(burst, 170, 50, 175);

    const Shot after = r.shot(80);  // 2 - 2.4/4 = 1.4: 36 pixels in 173
    EXPECT_EQ(blasts(after), 0);
    expect_strength(after, 170, 36, 173);
    expect_strength(after, 70, 50, 175);
}

// Player 1 charges to the limit twice and bursts each shell at once, beside its own ship:
// 2 - 1.975 - 1.975 is below 0, so the ship explodes and player 2 wins.
TEST(Zorvane, PlayedToADestruction) {
    GameRun r("match-end");
    const auto res = r.play(
        "#2 down S\n#3 up S\n#82 down LShift\n#83 up LShift\n#83 down S\n#84 up S\n#163 down LShift\n#164 up LShift\n",
        {"--screen-out", (r.folder / "end.png").string()});
    ASSERT_EQ(res.status, 0) << res.err;

    expect_strength(r.shot(84), 70, 1, 170);  // 0.025 left after the first of its own blasts
    // Frame 163 destroys it: four explosion pictures (copies 164 to 167), blasts piling up,
    // then the frame's own copy, then the title screen.
    int before = 0;
    for (int copy = 164; copy <= 167; ++copy) {
        const int now = blasts(r.shot(copy));
        EXPECT_GT(now, before) << copy;
        before = now;
    }
    expect_strength(r.shot(167), 70, 1, 170);  // the panel was drawn before the fatal hit
    EXPECT_EQ(arena(r.shot(169), 0, 255), arena(r.shot(1), 0, 255)) << "the title again";

    // The counts printed over the title: player 1's unchanged, player 2's grown. The first
    // title, with nobody pressing a key, shows both at 0.
    GameRun first("match-title");
    ASSERT_EQ(first.play("", {"--screen-out", (first.folder / "title.png").string()}, false).status, 0);
    Shot title, end;
    ASSERT_TRUE(read_png((first.folder / "title.png").string(), title));
    ASSERT_TRUE(read_png((r.folder / "end.png").string(), end));
    auto cell = [](const Shot& s, int x0) {
        std::string c;
        for (int y = 120; y < 128; ++y)
            for (int x = x0; x < x0 + 8; ++x) c += static_cast<char>(s.at(x, y));
        return c;
    };
    EXPECT_EQ(cell(end, 216), cell(title, 216));
    EXPECT_NE(cell(end, 240), cell(title, 240));
}

}  // namespace
