// Replays of real runs: a match saved with --save-replay plays back with --replay to the same
// screens, on a drive whose bindings are not the recording's and which it leaves as it was, with
// nobody pressing keys but the replay; a bad replay is refused with one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/png_read.h"
#include "support/run_program.h"

namespace {

using scenario::Folder;

// Each player's keys the other way round from the default: the computer presses the keys this
// file gives its seat, so a replay read with the default file would fly other ships.
const std::string swapped_bindings("\x48\x4b\x4d\x50\x36\x11\x1e\x20\x1f\x2a", 10);

Shot shot_of(const Folder& f, const std::string& name) {
    Shot shot;
    EXPECT_TRUE(read_png((f / name).string(), shot)) << name;
    return shot;
}

TEST(Replay, TheComputersMatchPlaysBackWithoutItToTheSameScreens) {
    Folder recorded("replay-recorded");
    recorded.write("zorvane.kbd", swapped_bindings);
    recorded.write("keys.txt", "100 down Space\n150 up Space\n");
    const auto first = scenario::run(
        recorded, "zorvane",
        {"--headless", "--input", (recorded / "keys.txt").string(), "--computer", "1:hard", "--computer", "2:hard", "--until", "#1500",
         "--save-replay", (recorded / "match.zrv").string(), "--shots", (recorded / "shots").string(), "--shot-at",
         "#300,#900,#1499", "--screen-out", (recorded / "end.png").string()});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string replay = recorded.read("match.zrv");
    ASSERT_EQ(replay.rfind("zorvane-replay 1\nprogram zorvane\n", 0), 0u) << replay.substr(0, 200);
    // The computer's presses are among the keys, as the bindings file gives them to its seats.
    EXPECT_NE(replay.find(" down D\n"), std::string::npos) << replay.substr(0, 400);
    EXPECT_NE(replay.find("\nbindings zorvane.kbd 484b4d5036111e201f2a\n"), std::string::npos) << replay.substr(0, 400);

    Folder played("replay-played");
    const std::string own_bindings = played.read("zorvane.kbd");
    played.write("match.zrv", replay);
    const auto again = scenario::run(
        played, "zorvane",
        {"--headless", "--replay", (played / "match.zrv").string(), "--shots", (played / "shots").string(),
         "--shot-at", "#300,#900,#1499", "--screen-out", (played / "end.png").string(), "--save-replay",
         (played / "again.zrv").string()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "");
    for (const char* name : {"shots/frame-000300.png", "shots/frame-000900.png", "shots/frame-001499.png", "end.png"}) {
        const Shot a = shot_of(recorded, name), b = shot_of(played, name);
        EXPECT_EQ(a.pixels, b.pixels) << name;
        EXPECT_EQ(a.palette, b.palette) << name;
    }
    // It ended where the recorded run was cut short, and a replay of the replay is the replay.
    EXPECT_EQ(played.read("again.zrv"), replay);
    EXPECT_EQ(played.read("zorvane.kbd"), own_bindings);
}

TEST(Replay, ABadReplayIsRefusedWithOneLineAndStatusTwo) {
    Folder f("replay-bad");
    f.write("script.txt", "100 down Space\n");
    f.write("other.zrv", "zorvane-replay 1\nprogram zorvane\nversion 0.0.1\nkeys\n");
    f.write("setup.zrv", "zorvane-replay 1\nprogram zrvsetup\nversion 0.0.1\nkeys\n");
    f.write("bad-key.zrv", "zorvane-replay 1\nprogram zorvane\nversion 0.0.1\nkeys\n100 down Nokey\n");
    const struct {
        const char* file;
        std::vector<std::string> more;
        const char* said;
    } cases[] = {
        {"missing.zrv", {}, "cannot read replay"},
        {"script.txt", {}, "not a replay"},
        {"other.zrv", {}, "made by zorvane \"0.0.1\""},
        {"setup.zrv", {}, "a replay of \"zrvsetup\""},
        {"bad-key.zrv", {}, "line 5: unknown key \"Nokey\""},
        {"other.zrv", {"--computer", "2"}, "--replay plays the replay's keys alone"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--replay", (f / c.file).string()};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const auto r = scenario::run(f, "zorvane", args);
        EXPECT_EQ(r.status, 2) << c.file;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.file << ": " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.file << ": " << r.err;
        EXPECT_EQ(r.err.rfind("zorvane: ", 0), 0u) << r.err;
    }
    EXPECT_EQ(f.read("zorvane.kbd").size(), 10u);
}

}  // namespace
