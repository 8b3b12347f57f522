/*
 * Runs a headless host under RunControl on key scripts written to a temporary folder, and checks
 * which key bytes come out at which bus point, how far a wait jumps, what ends a run and which
 * files it leaves. The tests play the machine: after start() they make up bus points with a time,
 * a copy count and a step, and pass them to pump(), wait(), copied() or finished(). A run that is
 * over shows itself as a thrown pc::RunEnd with a status and a reason.
 */
#include "host/headless/end_files.h"
#include "host/headless/headless.h"
#include "host/run_control.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

namespace host {
namespace {

namespace fs = std::filesystem;
using pc::BusKind;
using pc::BusPoint;
using pc::WaitKind;
using Bytes = std::vector<uint8_t>;

// Bus points count in nanoseconds while scripts count in milliseconds; this factor joins the two.
constexpr int64_t ms = 1'000'000;
constexpr int64_t forever = pc::no_bound;

struct Keys final : pc::KeySink {
    Bytes got;
    void key_byte(uint8_t b) override { got.push_back(b); }
};

// A headless host on a script of its own, under run control as every run is, with a folder for
// whatever it writes.
class Headless : public testing::Test {
protected:
    // The process id keeps two test processes running at once from sharing, and removing, one
    // folder.
    fs::path dir = fs::temp_directory_path() / ("zrv-headless-" + std::to_string(::getpid()));
    std::optional<HeadlessHost> host;
    // Built on *host, so it is declared after host: members are destroyed in reverse order, and
    // control goes first.
    std::unique_ptr<RunControl> control;
    Keys keys;

    Headless() { fs::create_directories(dir); }
    ~Headless() override { fs::remove_all(dir); }

    void start(const std::string& script, Options options = {}, HeadlessOptions own = {}) {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the host reads it.
        std::ofstream(dir / "keys.txt") << script;
        options.host = "headless";
        options.host_bit = headless_host;
        // Whatever input the caller set is replaced; the other headless options are kept.
        own.input = (dir / "keys.txt").string();
        host.emplace(own);
        control = std::make_unique<RunControl>(*host, options, write_end_files);
        std::string error;
        // Run control starts before the host, and the host is not started when that fails.
        ASSERT_TRUE(control->start(error) && host->start(options, error)) << error;
    }
    RunControl& run() { return *control; }
    // The bytes handed in at this bus point.
    Bytes pump(BusPoint at) {
        // Cleared before the call, so the result holds this bus point's bytes alone. When pump()
        // throws, keys.got still shows what was handed in before the end, and some tests look at
        // it there.
        keys.got.clear();
        run().pump(at, keys);
        return keys.got;
    }
    std::string read(const fs::path& p) {
        std::ifstream f(p);
        return {std::istreambuf_iterator<char>(f), {}};
    }
};

// The fields are kind, copies, time and step. wait_at() and halt_at() take the time first but
// copy_at() takes the copy count first; all are integers, so a mix-up would compile.
BusPoint wait_at(int64_t ns, uint64_t copies = 0, uint64_t step = 0) { return {BusKind::wait, copies, ns, step}; }
BusPoint halt_at(int64_t ns, uint64_t copies = 0, uint64_t step = 0) { return {BusKind::halt, copies, ns, step}; }
BusPoint copy_at(uint64_t copies, int64_t ns = 0, uint64_t step = 0) { return {BusKind::copy, copies, ns, step}; }

TEST_F(Headless, MillisecondEventsAreDueFromTheirNanosecond) {
    start("100 down A\n100.5 up A\n100.5 down B\n");
    EXPECT_EQ(pump(wait_at(100 * ms - 1)), Bytes{});
    EXPECT_EQ(pump(wait_at(100 * ms)), Bytes{0x1E});
    EXPECT_EQ(pump(wait_at(100 * ms + 499'999)), Bytes{});
    // 100.5 ms is 100,500,000 ns, and one nanosecond less gave nothing. Events with the same stamp
    // come out together in script order: A's release 0x9E, then B's press 0x30.
    EXPECT_EQ(pump(wait_at(100 * ms + 500'000)), (Bytes{0x9E, 0x30}));
}

TEST_F(Headless, CopyEventsAreDueFromTheirCopyAndEveryEventWaitsForThoseBefore) {
    start("#3 down Up\n#3 up Up\n50 down A\n#5 up A\n");
    EXPECT_EQ(pump(copy_at(2, 900 * ms)), Bytes{});  // A's time has come, but #3 is first
    EXPECT_EQ(pump(copy_at(3, 900 * ms)), (Bytes{0xE0, 0x48, 0xE0, 0xC8, 0x1E}));
    EXPECT_EQ(pump(wait_at(901 * ms, 4)), Bytes{});
    // Copy 4 was too early for #5, and no bus point came at copy 5 itself; the event is due at the
    // first one past it, here copy 7.
    EXPECT_EQ(pump(wait_at(902 * ms, 7)), Bytes{0x9E});
}

TEST_F(Headless, StepEventsAreDueFromTheirStepWhateverTimeAndCopiesSay) {
    start("@5 down A\n@5 up A\n@7 down B\n");
    EXPECT_EQ(pump(halt_at(9 * ms, 3, 4)), Bytes{});
    // Time and copies stand still through these calls and only the step moves, so nothing else can
    // have made the events due.
    EXPECT_EQ(pump(halt_at(9 * ms, 3, 5)), (Bytes{0x1E, 0x9E}));
    EXPECT_EQ(pump(halt_at(9 * ms, 3, 6)), Bytes{});
    EXPECT_EQ(pump(copy_at(4, 9 * ms, 8)), Bytes{0x30});  // a step passed by is due at the next
}

struct WaitCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    const char* script;
    WaitKind kind;
    // The moment at which the wait ends, on the same clock as the bus point, not its length: 50 ms
    // for a wait begun at 20 ms lasts 30 ms.
    int64_t until_ns;
    int64_t want;
};

class HeadlessWait : public Headless, public testing::WithParamInterface<WaitCase> {};

TEST_P(HeadlessWait, JumpsToTheNextEventOrTheEndOfTheWait) {
    const WaitCase& c = GetParam();
    start(c.script);
    // Each wait begins at 20 ms and step 20, with no pump() before it, so the script's key is
    // still pending. That is why a key due at 10 ms gives 20 ms: the result is held at the start
    // of the wait rather than going back.
    EXPECT_EQ(run().wait(c.kind, wait_at(20 * ms, 0, 20), c.until_ns), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, HeadlessWait,
    testing::Values(WaitCase{"DelayEndsBeforeTheKey", "100 down A", WaitKind::delay, 50 * ms, 50 * ms},
                    WaitCase{"DelayStopsAtTheKey", "100 down A", WaitKind::delay, 150 * ms, 100 * ms},
                    WaitCase{"PaceStopsAtTheKey", "100.25 down A", WaitKind::pace, 150 * ms, 100'250'000},
                    WaitCase{"HaltJumpsToTheKey", "100 down A", WaitKind::input, forever, 100 * ms},
                    WaitCase{"DelayIgnoresACopyKey", "#9 down A", WaitKind::delay, 50 * ms, 50 * ms},
                    WaitCase{"DelayWithoutKeysRunsOut", "", WaitKind::delay, 50 * ms, 50 * ms},
                    WaitCase{"NeverBackwards", "10 down A", WaitKind::delay, 50 * ms, 20 * ms},
                    // The wait is at step 20: only the next bus point can be step 21.
                    WaitCase{"DelayEndsAtOnceForTheNextStep", "@21 down A", WaitKind::delay, 50 * ms, 20 * ms},
                    WaitCase{"PaceEndsAtOnceForTheNextStep", "@21 down A", WaitKind::pace, 50 * ms, 20 * ms},
                    WaitCase{"DelayRunsOnForALaterStep", "@22 down A", WaitKind::delay, 50 * ms, 50 * ms},
                    WaitCase{"HaltComesBackAtOnceForAnyStep", "@900 down A", WaitKind::input, forever, 20 * ms}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Headless, AnOpenWaitReleasesACopyStampedKeyAtOnce) {
    start("#40 down Esc\n#40 up Esc\n#41 down A\n");
    const BusPoint at = halt_at(7 * ms, 12);
    EXPECT_EQ(pump(at), Bytes{});
    // No copies are made while the program waits for input, so waiting for copy 40 from copy 12
    // would never end. The wait returns at its own start time instead, and the next pump() at this
    // point hands in one event although its stamp is not reached.
    EXPECT_EQ(run().wait(WaitKind::input, at, forever), at.time_ns);
    EXPECT_EQ(pump(at), (Bytes{0x01}));  // only the next one; the rest keep their stamps
    EXPECT_EQ(pump(at), Bytes{});
    // Esc's release kept its stamp #40 and comes out here; A at #41 is still to come.
    EXPECT_EQ(pump(copy_at(40, 8 * ms)), Bytes{0x81});
}

TEST_F(Headless, AnOpenWaitWithNoKeysLeftEndsTheRun) {
    start("5 down A\n");
    // Uses up the only event, which leaves the open wait below with nothing that could end it.
    EXPECT_EQ(pump(halt_at(5 * ms)), Bytes{0x1E});
    try {
        run().wait(WaitKind::input, halt_at(5 * ms), forever);
        FAIL() << "the run should have ended";
    } catch (const pc::RunEnd& e) {
        EXPECT_EQ(e.status, 0);
        EXPECT_EQ(e.reason, "the program waits for a key, and the key script has no more events");
    }
}

TEST_F(Headless, AMillisecondUntilBoundsEveryJumpAndEndsTheRunThere) {
    Options o;
    o.until = Stamp{Stamp::ms, 1000};
    start("5000 down A\n", o);
    // The key is at 5000 ms and the delay below would last until 2000 ms, yet both jumps stop at
    // the bound of 1000 ms. The jump itself does not end the run; the pump() at that time does.
    EXPECT_EQ(run().wait(WaitKind::input, halt_at(10 * ms), forever), 1000 * ms);
    EXPECT_EQ(run().wait(WaitKind::delay, wait_at(10 * ms), 2000 * ms), 1000 * ms);
    // One nanosecond before the bound the run still goes on.
    EXPECT_EQ(pump(wait_at(1000 * ms - 1)), Bytes{});
    try {
        run().pump(wait_at(1000 * ms), keys);
        FAIL() << "the run should have ended";
    } catch (const pc::RunEnd& e) {
        EXPECT_EQ(e.status, 0);
        EXPECT_EQ(e.reason, "");
    }
}

TEST_F(Headless, ACopyOrStepUntilEndsTheRunBeforeThatBusPointsKeys) {
    Options o;
    o.until = Stamp{Stamp::copies, 3};
    start("#2 down A\n#3 down B\n", o);
    EXPECT_EQ(pump(copy_at(2)), Bytes{0x1E});
    EXPECT_THROW(pump(copy_at(3)), pc::RunEnd);
    // pump() emptied the list before it threw, so an empty list means that B, due at this very
    // copy, was not handed in.
    EXPECT_EQ(keys.got, Bytes{});

    o.until = Stamp{Stamp::steps, 8};
    // Starting again replaces the script file, the host and the run control, so nothing is left of
    // the copy bound above.
    start("@7 down A\n@8 down B\n", o);
    EXPECT_EQ(pump(halt_at(0, 0, 7)), Bytes{0x1E});
    EXPECT_THROW(pump(halt_at(0, 0, 8)), pc::RunEnd);
    EXPECT_EQ(keys.got, Bytes{});
}

// The first key pressed ends the run, and the program never gets it; shifts and locks alone are
// no key pressed, nor is a key let go.
TEST_F(Headless, AnyKeyEndsTheRunAtTheFirstKeyPressed) {
    const struct {
        const char* script;
        // In the second case RAlt passes whole as 0xE0 0x38 and later 0xE0 0xB8, while Up ends the
        // run before even its 0xE0 prefix is handed in. In the third, Space's release 0xB9 passes.
        Bytes handed_in;  // before the run ends
    } cases[] = {
        {"#1 down A\n#1 down B\n", {}},
        {"#1 down LShift\n#1 down RAlt\n#1 up LShift\n#1 up RAlt\n#1 down CapsLock\n#1 down Up\n#1 down A\n",
         {0x2A, 0xE0, 0x38, 0xAA, 0xE0, 0xB8, 0x3A}},
        {"#1 up Space\n#1 down KpEnter\n", {0xB9}},
    };
    for (const auto& c : cases) {
        Options o;
        o.any_key_ends = true;
        o.record = (dir / "rec.txt").string();
        start(c.script, o);
        // This calls the run control directly rather than the fixture's pump(), so the list has to
        // be emptied by hand between cases.
        keys.got.clear();
        try {
            run().pump(copy_at(1), keys);
            ADD_FAILURE() << c.script << ": the run goes on";
        } catch (const pc::RunEnd& e) {
            EXPECT_EQ(e.status, 0);
            EXPECT_EQ(e.reason, "");
        }
        EXPECT_EQ(keys.got, c.handed_in) << c.script;
    }
    Options o;
    o.any_key_ends = true;
    // None of these may end the run: a RunEnd would leave pump() as an exception and fail the
    // test. The prefix and the 0x2A after it come at separate copies, so each must pass by itself.
    start("#1 down LShift\n#2 down 0xE0\n#3 down 0x2A\n", o);
    EXPECT_EQ(pump(copy_at(1)), Bytes{0x2A});
    EXPECT_EQ(pump(copy_at(2)), Bytes{0xE0}) << "a prefix the bytes end on goes on alone";
    EXPECT_EQ(pump(copy_at(3)), Bytes{0x2A});
}

TEST_F(Headless, TheRecordingOfAReplayReplaysTheSameBytesAtTheSameStamps) {
    Options o;
    o.record = (dir / "rec.txt").string();
    start("#2 down Up\n#2 up Up\n10.5 down 0x45\n#9 down A\n", o);
    pump(copy_at(2, 3 * ms));
    pump(wait_at(10'500'000, 2));
    // #9 is not due at copy 2, so this open wait releases A early. The recording must then say 11,
    // the time at which A was really handed in, and not the script's #9; otherwise a replay would
    // give the key at another moment.
    run().wait(WaitKind::input, halt_at(11 * ms, 2), forever);
    pump(halt_at(11 * ms, 2));
    const std::array<uint8_t, 1> none{};
    const pc::RGB dac[256] = {};
    // 0x0720 is a blank in text memory: attribute 7 in the high byte and a space, 0x20, in the low
    // one.
    const std::vector<uint16_t> blank(pc::text_columns * pc::text_rows, 0x0720);
    run().finished(pc::ScreenView{3, none.data(), dac, blank.data(), 0, 0, 0});
    const std::string text = read(dir / "rec.txt");
    // The first line is cut off and not compared. The raw byte 0x45 is written under its key name,
    // NumLock, and the stamps #2 and 10.5 stay as they were.
    EXPECT_EQ(text.substr(text.find('\n') + 1), "#2 down Up\n#2 up Up\n10.5 down NumLock\n11 down A\n");
}

// Screens for the files a run leaves: a text screen saying hello.
class HeadlessOutput : public Headless {
protected:
    // The ScreenView made below points into these vectors, so they are members and live as long as
    // the test.
    std::vector<uint8_t> video = std::vector<uint8_t>(65536, 0);
    std::vector<pc::RGB> dac = std::vector<pc::RGB>(256, pc::RGB{0, 0, 0});
    std::vector<uint16_t> text = std::vector<uint16_t>(pc::text_columns * pc::text_rows, 0x0720);
    pc::ScreenView screen() {
        const std::string hello = "hello";
        // The high byte is attribute 7 and the low byte the character: 'h', 0x68, becomes 0x0768.
        // Colour 7 is set to grey below, as the palette starts all black and the text would not
        // stand out.
        for (std::size_t i = 0; i < hello.size(); ++i) text[i] = static_cast<uint16_t>(0x0700 | hello[i]);
        dac[7] = pc::RGB{42, 42, 42};
        return pc::ScreenView{3, video.data(), dac.data(), text.data(), 1, 0, 1};
    }
};

TEST_F(HeadlessOutput, ShotsAreWrittenAtTheChosenCopies) {
    HeadlessOptions o;
    o.shots_dir = (dir / "shots").string();
    o.shot_at = {2, 4};
    start("", {}, o);
    // Four copies are reported and only 2 and 4 are listed, so frames 1 and 3 must be missing.
    for (uint64_t n = 1; n <= 4; ++n) run().copied(screen(), copy_at(n));
    EXPECT_FALSE(fs::exists(dir / "shots" / "frame-000001.png"));
    EXPECT_TRUE(fs::exists(dir / "shots" / "frame-000002.png"));
    EXPECT_FALSE(fs::exists(dir / "shots" / "frame-000003.png"));
    EXPECT_GT(fs::file_size(dir / "shots" / "frame-000004.png"), 0u);
}

TEST_F(HeadlessOutput, AShotThatCannotBeWrittenEndsTheRun) {
    HeadlessOptions o;
    o.shots_dir = (dir / "shots").string();
    start("", {}, o);
    run().copied(screen(), copy_at(1));
    // A folder of the same name makes the write fail whatever rights the user has, which a
    // read-only folder would not do for root.
    fs::create_directories(dir / "shots" / "frame-000002.png");  // in the way of the file
    try {
        run().copied(screen(), copy_at(2));
        FAIL() << "the run should have ended";
    } catch (const pc::RunEnd& e) {
        EXPECT_EQ(e.status, 1);
        // Finding the text at position 0 makes this a test of the beginning only; the system's own
        // reason follows and is not compared.
        EXPECT_EQ(e.reason.rfind("cannot write \"" + (dir / "shots" / "frame-000002.png").string() + "\": ", 0), 0u)
            << e.reason;
    }
}

TEST_F(HeadlessOutput, TheEndWritesTheScreenAndItsTextOrSaysWhyNot) {
    Options o;
    o.screen_out = (dir / "end.png").string();
    o.text_out = (dir / "end.txt").string();
    start("", o);
    run().finished(screen());
    EXPECT_EQ(run().output_errors(), "");
    EXPECT_TRUE(fs::exists(dir / "end.png"));
    EXPECT_EQ(read(dir / "end.txt").rfind("hello\n", 0), 0u);

    // The second run gets paths in a folder that does not exist. finished() does not throw for
    // them; both errors are collected in output_errors(), one to a line, so failing to write the
    // screen must not keep the text from being tried.
    HeadlessHost other_host;
    o.screen_out = (dir / "missing" / "end.png").string();
    o.text_out = (dir / "missing" / "end.txt").string();
    RunControl other(other_host, o, write_end_files);
    std::string error;
    ASSERT_TRUE(other.start(error) && other_host.start(o, error)) << error;
    other.finished(screen());
    EXPECT_EQ(other.output_errors(), "cannot write \"" + o.screen_out + "\": No such file or directory\n" +
                                         "cannot write \"" + o.text_out + "\": No such file or directory");
}

TEST_F(Headless, StartSaysWhatIsWrongWithTheScript) {
    HeadlessOptions o;
    o.input = (dir / "none.txt").string();
    std::string error;
    // The host is started directly, without run control, so the message is the host's own.
    EXPECT_FALSE(HeadlessHost(o).start({}, error));
    EXPECT_EQ(error, "cannot read key script \"" + o.input + "\": No such file or directory");
    // The second line goes back from 10 ms to 5 ms, which the script's order forbids.
    std::ofstream(dir / "bad.txt") << "10 down A\n5 down B\n";
    o.input = (dir / "bad.txt").string();
    EXPECT_FALSE(HeadlessHost(o).start({}, error));
    EXPECT_EQ(error.rfind("key script \"" + o.input + "\", line 2: out of order", 0), 0u) << error;
}

// A host that shows the screen sees every change of it, the text screen's too, through run control.
TEST(RunControlScreen, HandsEveryChangeOfTheScreenToTheHost) {
    struct Showing final : Host {
        int changes = 0;
        bool start(const Options&, std::string&) override { return true; }
        void pump(const BusPoint&, pc::KeySink&) override {}
        int64_t wait(WaitKind, const BusPoint& at, int64_t) override { return at.time_ns; }
        void copied(const pc::ScreenView&, const BusPoint&) override {}
        void screen_changed(const pc::ScreenView&) override { ++changes; }
        void finished(const pc::ScreenView&) override {}
    } shown;
    // No writer for end files is passed, as the test reports a change of the screen and never
    // finishes the run.
    RunControl control(shown, Options{}, nullptr);
    control.screen_changed(pc::ScreenView{});
    EXPECT_EQ(shown.changes, 1);
}

}  // namespace
}  // namespace host
