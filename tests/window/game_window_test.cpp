// The game and the setup program in a real window on a virtual X display, played with real key
// events: what a player does, and what a recording of it replays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/panel.h"
#include "support/png_read.h"
#include "support/run_program.h"
#include "support/xvfb.h"

namespace {

using scenario::Folder;
namespace fs = std::filesystem;

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The program's own stamp that it took a key: the file it writes for it, waited for a minute at most.
bool written(const std::filesystem::path& file) {
    for (int i = 0; i < 3000 && !std::filesystem::exists(file); ++i) pause_ms(20);
    return std::filesystem::exists(file);
}

std::string program(const char* name) { return (fs::path(ZRV_RUN_DIR) / name).string(); }

bool is_match_frame(const Shot& s) {
    // The dotted divider at column 200 and the end mark of player 1's strength bar.
    for (int y = 0; y < 200; ++y)
        if (s.at(200, y) != (y % 2 == 0 ? 150 : 0)) return false;
    return s.at(300, 20) == 200;
}

struct Windowed : ::testing::Test {
    Folder folder{"game-window"};
    xvfb::VirtualDisplay display;
    void SetUp() override {
        ASSERT_TRUE(xvfb::on_path("Xvfb") && xvfb::on_path("xdotool"))
            << "the window tests need Xvfb and xdotool (Debian: apt-get install xvfb xdotool)";
        std::string error;
        ASSERT_TRUE(display.start(folder.path, error)) << error;
    }
};

TEST_F(Windowed, AMatchStartedSteeredEndedAndQuitWithRealKeys) {
    xvfb::Windowed game(display, {program("zorvane"), "--screenshot-dir", folder.path.string()}, folder.path);
    ASSERT_TRUE(game.focus("Zorvane")) << game.err();
    pause_ms(1500);
    const double cpu_title_start = game.cpu_seconds();
    pause_ms(2000);
    const double cpu_title = (game.cpu_seconds() - cpu_title_start) / 2.0;
    game.keys("key alt+p");  // the title, with the counts
    pause_ms(300);
    game.keys("key space");
    pause_ms(700);
    const double cpu_match_start = game.cpu_seconds();
    game.keys("keydown a");  // player 1 turns left
    pause_ms(2000);
    const double cpu_match = (game.cpu_seconds() - cpu_match_start) / 2.0;
    game.keys("keyup a");
    game.keys("key alt+p");  // a match frame
    pause_ms(300);
    // Keys held as a player holds them: a tap shorter than a frame may come and go between two
    // looks of the match loop, and Esc is looked at once a frame.
    game.keys("keydown Escape");
    pause_ms(150);
    game.keys("keyup Escape");
    pause_ms(1500);
    game.keys("key x");
    EXPECT_EQ(game.wait(20), 0) << game.err();
    std::printf("zorvane in a window at 70 copies a second: %.1f%% of one core on the title screen, %.1f%% in a match\n",
                100 * cpu_title, 100 * cpu_match);
    EXPECT_LT(cpu_title, 0.5);
    EXPECT_LT(cpu_match, 0.5);

    Shot title, match;
    ASSERT_TRUE(read_png((folder / "zorvane-001.png").string(), title)) << game.err();
    ASSERT_TRUE(read_png((folder / "zorvane-002.png").string(), match)) << game.err();
    EXPECT_EQ(title.palette[235], (std::array<uint8_t, 3>{255, 255, 255}));  // the title palette
    EXPECT_FALSE(is_match_frame(title));
    EXPECT_TRUE(is_match_frame(match));

    // Player 1's ship no longer faces right: compare with a first frame played headless.
    folder.write("space.txt", "1500 down Space\n1600 up Space\n");
    scenario::run(folder, "zorvane", {"--headless", "--input", (folder / "space.txt").string(), "--until", "#2",
                                      "--screen-out", (folder / "first.png").string()});
    Shot first;
    ASSERT_TRUE(read_png((folder / "first.png").string(), first));
    EXPECT_NE(icon(match), icon(first));
}

TEST_F(Windowed, ARecordedRunReplaysHeadlessToTheSameScreen) {
    const std::string recording = (folder / "recorded.txt").string();
    xvfb::Windowed game(display,
                        {program("zorvane"), "--record", recording, "--until", "#300", "--screen-out",
                         (folder / "window.png").string()},
                        folder.path);
    ASSERT_TRUE(game.focus("Zorvane")) << game.err();
    pause_ms(1200);
    game.keys("key space");
    pause_ms(400);
    game.keys("keydown a keydown Up");
    pause_ms(500);
    game.keys("keyup a keydown s");
    pause_ms(150);
    game.keys("keyup s");
    pause_ms(600);
    game.keys("keydown Shift_L keyup Up");
    pause_ms(150);
    game.keys("keyup Shift_L keydown w");
    pause_ms(150);
    game.keys("keyup w");
    EXPECT_EQ(game.wait(30), 0) << game.err();

    const auto replay = scenario::run(folder, "zorvane", {"--headless", "--input", recording, "--until", "#300",
                                                          "--screen-out", (folder / "replay.png").string(),
                                                          "--record", (folder / "replayed.txt").string()});
    EXPECT_EQ(replay.status, 0) << replay.err;
    // Each key at the very bus point where the window handed it in: recorded again, the same file.
    EXPECT_EQ(folder.read("replayed.txt"), folder.read("recorded.txt"));
    Shot window, replayed;
    ASSERT_TRUE(read_png((folder / "window.png").string(), window)) << game.err();
    ASSERT_TRUE(read_png((folder / "replay.png").string(), replayed));
    EXPECT_TRUE(is_match_frame(window));
    EXPECT_EQ(window.pixels, replayed.pixels) << folder.read("recorded.txt");
    EXPECT_EQ(window.palette, replayed.palette);
}

// Paused in the middle of a match for a while, with keys pressed and let go meanwhile: the
// frames stand still, and the recording replays headless to the same screen as if no pause had been.
TEST_F(Windowed, APausedRecordedRunReplaysHeadlessToTheSameScreen) {
    const std::string recording = (folder / "recorded.txt").string();
    xvfb::Windowed game(display,
                        {program("zorvane"), "--record", recording, "--until", "#700", "--screen-out",
                         (folder / "window.png").string(), "--screenshot-dir", folder.path.string()},
                        folder.path);
    // The match runs to copy 700 (ten seconds), long after the last key even on a busy machine.
    ASSERT_TRUE(game.focus("Zorvane")) << game.err();
    pause_ms(1200);
    game.keys("key space");
    pause_ms(400);
    game.keys("keydown a");
    pause_ms(300);
    game.keys("key Pause");
    pause_ms(200);
    game.keys("keyup a keydown d keydown Up key alt+p");
    ASSERT_TRUE(written(folder / "zorvane-001.png")) << game.err();
    pause_ms(500);
    game.keys("key alt+p keyup Up");
    ASSERT_TRUE(written(folder / "zorvane-002.png")) << game.err();
    pause_ms(200);
    game.keys("key Pause");  // d is still held, but was pressed while paused
    pause_ms(400);
    game.keys("keyup d keydown s");
    pause_ms(150);
    game.keys("keyup s");
    EXPECT_EQ(game.wait(60), 0) << game.err();

    Shot first, second;
    ASSERT_TRUE(read_png((folder / "zorvane-001.png").string(), first)) << game.err();
    ASSERT_TRUE(read_png((folder / "zorvane-002.png").string(), second)) << game.err();
    EXPECT_TRUE(is_match_frame(first));
    EXPECT_EQ(first.pixels, second.pixels) << "half a second paused: the frame stands";
    const std::string keys = folder.read("recorded.txt");
    for (const char* never : {"down D", "down Up", "down LAlt", "down P"})
        EXPECT_EQ(keys.find(never), std::string::npos) << never << " was pressed while paused:\n" << keys;
    EXPECT_NE(keys.find("up A"), std::string::npos) << keys;

    const auto replay = scenario::run(folder, "zorvane", {"--headless", "--input", recording, "--until", "#700",
                                                          "--screen-out", (folder / "replay.png").string()});
    EXPECT_EQ(replay.status, 0) << replay.err;
    Shot window, replayed;
    ASSERT_TRUE(read_png((folder / "window.png").string(), window)) << game.err();
    ASSERT_TRUE(read_png((folder / "replay.png").string(), replayed));
    EXPECT_TRUE(is_match_frame(window));
    EXPECT_EQ(window.pixels, replayed.pixels) << keys;
}

// The same match on each path: the picture through the GPU (Mesa's OpenGL in software here) and
// in the window's own surface, and --stats of each, which says which path presented. The pace
// each keeps and what each costs are figures, printed here and measured by scripts/figures.sh.
TEST_F(Windowed, AMatchOnEachPathPlaysAndSaysHowItPresented) {
    for (const char* renderer : {"software", "gpu"}) {
        // Mesa leaves memory behind in the OpenGL library SDL unloads at the end, where a leak
        // checker can no longer tell whose it is: in a build with one, the GPU's run is not looked at.
        const char* given = std::getenv("LSAN_OPTIONS");
        const std::string leaks = given ? given : "";
        if (std::string(renderer) == "gpu") ::setenv("LSAN_OPTIONS", (leaks + ":detect_leaks=0").c_str(), 1);
        xvfb::Windowed game(display, {program("zorvane"), "--renderer", renderer, "--stats", "--until", "6000"},
                            folder.path);
        ASSERT_TRUE(game.focus("Zorvane")) << renderer << ": " << game.err() << "the display's log:\n" << display.log();
        pause_ms(1300);
        game.keys("key space");
        pause_ms(500);
        const double cpu_start = game.cpu_seconds();
        game.keys("keydown a keydown Left");
        pause_ms(3000);
        const double cpu = (game.cpu_seconds() - cpu_start) / 3.0;
        game.keys("keyup a keyup Left");
        EXPECT_EQ(game.wait(20), 0) << game.err();
        const std::string err = game.err();
        double copies = 0, presents = 0, least = 0, median = 0, most = 0;
        char path[64] = {};
        const auto at = err.find("zorvane: ");
        ASSERT_NE(at, std::string::npos) << err;
        ASSERT_EQ(std::sscanf(err.c_str() + at,
                              "zorvane: %lf copies a second, %lf presents a second; between presents least %lf ms, "
                              "median %lf ms, most %lf ms (%63[^)])",
                              &copies, &presents, &least, &median, &most, path),
                  6)
            << err;
        std::printf("zorvane in a window, %s path (%s): %.1f%% of one core in a match; %s\n", renderer, path, 100 * cpu,
                    err.substr(at + 9, err.find('\n', at) - at - 9).c_str());
        EXPECT_EQ(std::string(path).rfind(renderer, 0), 0u) << path;
        EXPECT_GT(copies, 0) << renderer;
        EXPECT_GT(presents, 0) << renderer;
        // A present shows a new copy: never more of them than copies.
        EXPECT_LE(presents, copies + 1) << renderer;
        EXPECT_LE(least, median);
        EXPECT_LE(median, most);
        ::setenv("LSAN_OPTIONS", leaks.c_str(), 1);
    }
}

TEST_F(Windowed, TenRealKeyTapsMakeTheBindingsFile) {
    xvfb::Windowed setup(display, {program("zrvsetup")}, folder.path);
    ASSERT_TRUE(setup.focus("Zorvane keys")) << setup.err();
    pause_ms(900);  // "Wait... initializing" takes half a second
    for (const char* key : {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"}) {
        setup.keys(std::string("key ") + key);
        pause_ms(700);  // each prompt keeps listening for half a second after its key
    }
    // The listing stays on the screen until a key is pressed; the keys are saved meanwhile.
    ASSERT_TRUE(setup.focus("Zorvane keys - press a key to close")) << setup.err();
    EXPECT_EQ(folder.read("zorvane.kbd"), std::string("\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19", 10));
    EXPECT_EQ(setup.wait(1), -1) << "the window closed before a key was pressed";
    setup.keys("key space");
    EXPECT_EQ(setup.wait(10), 0) << setup.err();
}

// Machine time stands still while a program waits for a key; --until in a window is real time.
TEST_F(Windowed, UntilEndsARunThatWaitsForAKey) {
    for (const char* name : {"zorvane", "zrvsetup"}) {
        const auto start = std::chrono::steady_clock::now();
        xvfb::Windowed run(display, {program(name), "--until", "1500"}, folder.path);
        const int status = run.wait(15);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(status, 0) << name << ": " << run.err();
        EXPECT_LT(seconds, 15.0) << name;
        EXPECT_GT(seconds, 1.4) << name;
    }
}

}  // namespace

namespace {

// A replay in a window: 4 plays it at four times its pace to where the recorded run was cut,
// which the window keeps and says; R plays it again from its start, and the keys of the game
// pressed meanwhile change nothing; Esc ends it on the recorded run's last screen.
TEST_F(Windowed, AReplayPlaysInTheWindowAgainAtRAndEndsAtEscOnTheRecordedScreen) {
    folder.write("keys.txt", "0 down Space\n100 up Space\n");
    const auto recorded = scenario::run(
        folder, "zorvane",
        {"--headless", "--input", (folder / "keys.txt").string(), "--computer", "1:hard", "--computer", "2:normal",
         "--until", "#300", "--save-replay", (folder / "game.zrv").string(), "--screen-out",
         (folder / "recorded.png").string()});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    xvfb::Windowed game(display,
                        {program("zorvane"), "--replay", (folder / "game.zrv").string(), "--screen-out",
                         (folder / "window.png").string()},
                        folder.path);
    ASSERT_TRUE(game.focus("Zorvane")) << game.err();
    game.keys("key 4");
    const auto overs = [&] {
        const std::string err = folder.read(".window.err");
        std::size_t n = 0;
        for (std::size_t at = err.find("the replay is over"); at != std::string::npos; at = err.find("the replay is over", at + 1)) ++n;
        return n;
    };
    for (int i = 0; i < 3000 && overs() < 1; ++i) pause_ms(20);
    ASSERT_EQ(overs(), 1u) << game.err();
    game.keys("key r");
    pause_ms(100);
    game.keys("keydown a keydown Up keydown Shift_L");
    pause_ms(300);
    game.keys("keyup a keyup Up keyup Shift_L");
    for (int i = 0; i < 3000 && overs() < 2; ++i) pause_ms(20);
    ASSERT_EQ(overs(), 2u) << game.err();
    game.keys("key Escape");
    EXPECT_EQ(game.wait(30), 0) << game.err();
    Shot window, headless;
    ASSERT_TRUE(read_png((folder / "window.png").string(), window)) << game.err();
    ASSERT_TRUE(read_png((folder / "recorded.png").string(), headless));
    EXPECT_TRUE(is_match_frame(window));
    EXPECT_EQ(window.pixels, headless.pixels);
    EXPECT_EQ(window.palette, headless.palette);
}

}  // namespace
