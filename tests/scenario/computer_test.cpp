/*
 * Each test runs the game headless at full speed in a folder of its own and judges it by what it
 * leaves there: the recorded key script, the match report and PNG screens, besides the exit status
 * and stderr. The replay test chains three runs whose order matters: the first yields the
 * recording and the match length, the length picks the frames the second saves, and the third
 * plays the recording back to be compared with both. The other two tests give the computer one
 * seat or leave the game at its title, and read the recording for the keys it pressed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/panel.h"
#include "support/png_read.h"
#include "support/run_program.h"

namespace {

using scenario::Folder;

// Expects space.keys in the folder already. `name` changes only the PNG of the last screen, so two
// calls describe the same match: the seed is fixed, and #20000 bounds a match that would not end.
// Callers append their own options.
std::vector<std::string> computer_match(const Folder& f, const std::string& name) {
    return {"--headless", "--speed",    "max",      "--input",         (f / "space.keys").string(),
            "--until",    "#20000",     "--computer", "1:hard",        "--computer",
            "2:normal",   "--computer-seed", "2",   "--screen-out",    (f / (name + ".png")).string()};
}

// The computer plays itself to the end of a match; a second run with the same options shows the
// same frames, and the recording of the run, replayed without the computer, shows them again.
TEST(Computer, AMatchOfTheComputerAgainstItselfEndsAndReplaysExactly) {
    Folder f("computer-replay");
    f.write("space.keys", "0 down Space\n100 up Space\n");
    std::vector<std::string> first = computer_match(f, "first");
    first.insert(first.end(), {"--record", (f / "recorded.keys").string(), "--match-report", (f / "report.txt").string()});
    const auto a = scenario::run(f, "zorvane", first);
    ASSERT_EQ(a.status, 0) << a.err;
    const std::string report = f.read("report.txt");
    // rfind with position 0 matches only at the start, so a report that opens with anything but a
    // winner stops the test before its length is read.
    ASSERT_TRUE(report.rfind("winner 1 ", 0) == 0 || report.rfind("winner 2 ", 0) == 0) << report;
    // "copies " is 7 characters long, and stoi stops at the first character after the digits.
    const int length = std::stoi(report.substr(report.find("copies ") + 7));
    // Above 120, half the length is at least 60, so the three copies picked below stay in
    // ascending order.
    ASSERT_GT(length, 120) << report;
    const std::string recorded = f.read("recorded.keys");
    for (const char* key : {"LShift", "RShift", "S", "Down"})
        EXPECT_NE(recorded.find(std::string(" ") + key + "\n"), std::string::npos) << key << " was never pressed";

    // Copies in the match, counted in the run: the title is its first copy.
    const std::vector<int> copies = {60, length / 2, length};
    // A length of 1000 gives copies 60, 500 and 1000, and so "#61,#501,#1001".
    std::string shot_at;
    for (int c : copies) shot_at += (shot_at.empty() ? "#" : ",#") + std::to_string(c + 1);
    std::vector<std::string> second = computer_match(f, "second");
    second.insert(second.end(), {"--shots", (f / "second").string(), "--shot-at", shot_at});
    const auto b = scenario::run(f, "zorvane", second);
    ASSERT_EQ(b.status, 0) << b.err;
    // No --computer here: the recording has to supply the keys of both seats.
    const auto c = scenario::run(f, "zorvane",
                                 {"--headless", "--speed", "max", "--input", (f / "recorded.keys").string(), "--until",
                                  "#20000", "--shots", (f / "replayed").string(), "--shot-at", shot_at, "--screen-out",
                                  (f / "replayed.png").string()});
    ASSERT_EQ(c.status, 0) << c.err;
    for (int copy : copies) {
        char name[40];
        std::snprintf(name, sizeof name, "/frame-%06d.png", copy + 1);
        const std::string original = f.read(std::string("second") + name);
        // Without this, an empty original would pass as equal to an equally empty replay.
        ASSERT_FALSE(original.empty()) << name;
        EXPECT_EQ(f.read(std::string("replayed") + name), original) << name;
    }
    EXPECT_EQ(f.read("second.png"), f.read("first.png"));
    EXPECT_EQ(f.read("replayed.png"), f.read("first.png")) << "the title after the match, with its count";
}

// The computer presses the keys the player bound: player 2's here on the keypad.
TEST(Computer, PressesTheKeysOfItsSeatAsTheBindingsFileHasThem) {
    Folder f("computer-keys");
    f.write("zorvane.kbd", std::string("\x11\x1e\x20\x1f\x2a\x48\x4b\x4d\x4c\x52", 10));
    f.write("space.keys", "0 down Space\n100 up Space\n");
    // Frame #1 is the title, so #2 shows the match at its start and #100 the same match 98 frames
    // later. Space is the only scripted key, which leaves player 1 idle.
    const auto r = scenario::run(f, "zorvane",
                                 {"--headless", "--speed", "max", "--input", (f / "space.keys").string(), "--until", "#101",
                                  "--computer", "2:hard", "--record", (f / "recorded.keys").string(), "--shots",
                                  (f / "shots").string(), "--shot-at", "#2,#100"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string recorded = f.read("recorded.keys");
    EXPECT_NE(recorded.find(" Kp5\n"), std::string::npos) << recorded;  // charge
    // The capital and the line end make this the key's name; the event word in a line such as "0
    // down Space" does not match.
    EXPECT_EQ(recorded.find(" Down\n"), std::string::npos) << "a key of the default bindings";
    EXPECT_EQ(recorded.find(" RShift\n"), std::string::npos) << "a key of the default bindings";
    Shot start, later;
    ASSERT_TRUE(read_png((f / "shots/frame-000002.png").string(), start));
    ASSERT_TRUE(read_png((f / "shots/frame-000100.png").string(), later));
    EXPECT_NE(icon(later, 120), icon(start, 120)) << "player 2's ship turned";
    EXPECT_EQ(icon(later, 20), icon(start, 20)) << "player 1's is the person's, who pressed nothing";
}

// On the title the keys are the person's: the computer presses nothing there, so a run nobody
// starts a match in waits at the title, and records nothing.
TEST(Computer, LeavesTheTitleToThePerson) {
    Folder f("computer-title");
    f.write("none.keys", "");
    // With no --until, the run has to end by itself once the empty script leaves it waiting.
    const auto r = scenario::run(f, "zorvane",
                                 {"--headless", "--speed", "max", "--input", (f / "none.keys").string(), "--computer", "1",
                                  "--computer", "2:easy", "--record", (f / "recorded.keys").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("waits for a key"), std::string::npos) << r.err;
    const std::string recorded = f.read("recorded.keys");
    EXPECT_EQ(recorded.find(" down "), std::string::npos) << recorded;
}

}  // namespace
