// Steps in the real programs: keys stamped by step land at that very bus point even in a wait
// that moves neither time nor copies on, and a recording replays at the steps it was made at.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/png_read.h"
#include "support/run_program.h"

namespace {

using scenario::Folder;

// The key events of a recording, without its opening comment.
std::string events_of(const std::string& recording) { return recording.substr(recording.find('\n') + 1); }

struct Case {
    const char* stamp;     // of "down X" in the script
    const char* recorded;  // what the recording stamps it with
};

// The title: its picture is copy #1 at step 1, its delay of a second steps 2 (at 0 ms) and 3 (at
// 1000 ms), then it waits for the console from step 4 on, at 1000 ms and copy #1 throughout.
// X quits at once.
TEST(Steps, AKeyInTheTitlesConsoleWaitLandsAtItsStep) {
    const Case cases[] = {
        {"@4", "@4"},      // the console's first look, where time has not moved since the delay
        {"@9", "@9"},      // five looks later: neither time nor copies tell it from the first
        {"@3", "@3"},      // the delay wakes at once to make step 3, still at 0 ms
        {"1000", "1000"},  // the delay's end is the first bus point at its time
        {"2500", "2500"},  // the console's wait jumps to the key
        {"#1", "#1"},
    };
    for (const Case& c : cases) {
        Folder f("steps-title");
        f.write("keys.txt", std::string(c.stamp) + " down X\n");
        const auto r = scenario::run(f, "zorvane", {"--headless", "--input", (f / "keys.txt").string(), "--record",
                                                    (f / "rec.txt").string()});
        EXPECT_EQ(r.status, 0) << c.stamp << ": " << r.err;
        EXPECT_EQ(events_of(f.read("rec.txt")), std::string(c.recorded) + " down X\n") << c.stamp;
    }
    // Ended just before the key's step, the run never saw it.
    Folder f("steps-title-until");
    f.write("keys.txt", "@9 down X\n");
    const auto r = scenario::run(f, "zorvane", {"--headless", "--input", (f / "keys.txt").string(), "--until", "@9",
                                                "--record", (f / "rec.txt").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(events_of(f.read("rec.txt")), "");
}

// The setup program: steps 1 and 2 are its half-second start, then each prompt halts until a
// key comes (at the same time, so only steps tell its bus points apart) and listens for half a
// second more: a make 5 steps into the halt, its break at the step after the delay begins.
TEST(Steps, TenTapsByStepInTheSetupsHaltsAreStoredAndRecordedAsWritten) {
    const std::vector<std::string> keys = {"W", "A", "D", "S", "LShift", "I", "J", "L", "K", "RShift"};
    std::ostringstream script;
    uint64_t halt_begins = 3;
    for (const std::string& k : keys) {
        const uint64_t down = halt_begins + 5;
        script << "@" << down << " down " << k << "\n@" << down + 2 << " up " << k << "\n";
        halt_begins = down + 4;  // the delay's start, its wake-up for the break, its end
    }
    Folder f("steps-setup", false);
    f.write("keys.txt", script.str());
    const auto r = scenario::run(f, "zrvsetup", {"--headless", "--input", (f / "keys.txt").string(), "--record",
                                                 (f / "rec.txt").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(f.read("zorvane.kbd"), std::string("\x11\x1e\x20\x1f\x2a\x17\x24\x26\x25\x36", 10));
    EXPECT_EQ(events_of(f.read("rec.txt")), script.str());
}

// A match with keys at every kind of point, among them the end of the title's delay, a key the
// console waits for while neither time nor copies move, copies and moments in between: its
// recording replays to the same screen, and the replay's own recording is the same file.
TEST(Steps, AHeadlessRecordingReplaysAtTheSameStepsToTheSameScreen) {
    Folder f("steps-replay");
    f.write("keys.txt",
            "1000 down A\n1000 up A\n"      // the title goes round again ('a' is no choice)
            "#3 down Space\n#3 up Space\n"  // the console's wait hands the first in at once
            "2100.5 down W\n2210 up W\n#20 down D\n#25 down Down\n#31 up D\n2600.25 up Down\n"
            "#50 down LShift\n#51 up LShift\n#55 down Up\n3000 up Up\n");
    auto run = [&](const std::string& input, const std::string& name) {
        return scenario::run(f, "zorvane", {"--headless", "--input", (f / input).string(), "--until", "#260",
                                            "--record", (f / (name + ".txt")).string(), "--screen-out",
                                            (f / (name + ".png")).string()});
    };
    const auto first = run("keys.txt", "recorded");
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string recorded = f.read("recorded.txt");
    EXPECT_NE(recorded.find("\n@9 down Space\n#3 up Space\n"), std::string::npos) << recorded;
    const auto again = run("recorded.txt", "replayed");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(f.read("replayed.txt"), recorded);
    Shot recorded_screen, replayed_screen;
    ASSERT_TRUE(read_png((f / "recorded.png").string(), recorded_screen));
    ASSERT_TRUE(read_png((f / "replayed.png").string(), replayed_screen));
    EXPECT_EQ(replayed_screen.pixels, recorded_screen.pixels);
    EXPECT_EQ(replayed_screen.palette, recorded_screen.palette);
}

}  // namespace
