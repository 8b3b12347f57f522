// The game and the setup program in a real window on a virtual X display, played with real key
// events: what a player does, and what a recording of it replays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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
        EXPECT_LT(seconds, 8.0) << name;
        EXPECT_GT(seconds, 1.4) << name;
    }
}

}  // namespace
