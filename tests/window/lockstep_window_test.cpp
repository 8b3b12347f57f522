// Two machines in lockstep, each in a window of its own on one virtual display and played with
// real key events: both show the same frame, and a window says why before it closes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/panel.h"
#include "support/png_read.h"
#include "support/process.h"
#include "support/run_program.h"
#include "support/waiting_port.h"
#include "support/xvfb.h"
#include "support/run_folder.h"

namespace {

using scenario::Folder;
namespace fs = std::filesystem;

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int count_lines(const std::string& text, const std::string& line) {
    int n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

using support::zorvane;

struct LockstepWindows : ::testing::Test {
    Folder host_dir{"lsw-host"}, join_dir{"lsw-join"};
    xvfb::VirtualDisplay display;
    void SetUp() override {
        ASSERT_TRUE(xvfb::on_path("Xvfb") && xvfb::on_path("xdotool"))
            << "the window tests need Xvfb and xdotool (Debian: apt-get install xvfb xdotool)";
        std::string error;
        ASSERT_TRUE(display.start(host_dir.path, error)) << error;
    }
    // The port a host window waits on, once it says so.
    int port_of(xvfb::Windowed& host) {
        for (int i = 0; i < 200; ++i) {
            if (const int port = support::waiting_port(host.err())) return port;
            pause_ms(50);
        }
        return 0;
    }
};

TEST_F(LockstepWindows, BothWindowsShowTheSameFrame) {
    const auto end = [](const Folder& f) { return (f / "end.png").string(); };
    xvfb::Windowed host(display, {zorvane(), "--host", "0", "--until", "#300", "--screen-out", end(host_dir)}, host_dir.path);
    const int port = port_of(host);
    ASSERT_GT(port, 0) << host.err();
    xvfb::Windowed joiner(display,
                          {zorvane(), "--join", "127.0.0.1:" + std::to_string(port), "--until", "#300", "--screen-out", end(join_dir)},
                          join_dir.path);
    ASSERT_TRUE(joiner.focus("zorvane")) << joiner.err();
    ASSERT_TRUE(host.focus("zorvane")) << host.err();
    pause_ms(1500);
    joiner.focus("zorvane");
    joiner.keys("key space");  // a title key from the joiner's keyboard
    pause_ms(600);
    // Player 1 turns right at the host; at the joiner, player 1's key to turn left turns player 2.
    host.focus("zorvane");
    host.keys("keydown d");
    pause_ms(400);
    host.keys("keyup d");
    joiner.focus("zorvane");
    joiner.keys("keydown a");
    pause_ms(400);
    joiner.keys("keyup a");
    EXPECT_EQ(host.wait(30), 0) << host.err();
    EXPECT_EQ(joiner.wait(30), 0) << joiner.err();

    Shot at_host, at_joiner;
    ASSERT_TRUE(read_png(end(host_dir), at_host)) << host.err();
    ASSERT_TRUE(read_png(end(join_dir), at_joiner)) << joiner.err();
    EXPECT_TRUE(at_host.pixels == at_joiner.pixels);
    EXPECT_TRUE(at_host.palette == at_joiner.palette);

    // Both ships have turned: against the first frame of a match nobody steers.
    host_dir.write("space.txt", "1500 down Space\n1600 up Space\n");
    scenario::run(host_dir, "zorvane", {"--headless", "--input", (host_dir / "space.txt").string(), "--until", "#2",
                                        "--screen-out", (host_dir / "first.png").string()});
    Shot first;
    ASSERT_TRUE(read_png((host_dir / "first.png").string(), first));
    EXPECT_NE(icon(at_host, 20), icon(first, 20)) << "player 1";
    EXPECT_NE(icon(at_host, 120), icon(first, 120)) << "player 2";
}

// The waiting machine's window says that it waits, on which port, and how to join it; once the
// other machine has gone, the line and the status come at once, and the window says why for
// five seconds, or until a key, and says so.
TEST_F(LockstepWindows, AWindowSaysItWaitsAndThatTheOtherMachineWentAway) {
    for (const bool press_a_key : {false, true}) {
        const std::string what = press_a_key ? "closed by a key" : "closed by itself";
        xvfb::Windowed host(display, {zorvane(), "--host", "0"}, host_dir.path);
        ASSERT_TRUE(host.focus("zorvane - waiting for the other machine")) << what << ": " << host.err();
        const int port = port_of(host);
        ASSERT_GT(port, 0) << host.err();
        host.keys("key space");  // a key does not end the wait
        fs::create_directories(join_dir / "tmp");
        support::Process joiner({zorvane(), "--headless", "--join", "127.0.0.1:" + std::to_string(port)}, join_dir.path,
                                join_dir / "out", join_dir / "err", {{"TMPDIR", (join_dir / "tmp").string()}});
        ASSERT_NE(joiner.err_once("plays player 2", 10).find("plays player 2"), std::string::npos) << joiner.err();
        std::string own_title;
        for (int i = 0; i < 200 && own_title.find_first_of("0123456789") != 0; ++i, pause_ms(50))
            own_title = display.run("xdotool search --name '^zorvane$'");
        EXPECT_EQ(own_title.find_first_of("0123456789"), 0u) << what << ": the window's own title once the other has joined";
        joiner.signal(SIGKILL);
        const auto killed = std::chrono::steady_clock::now();
        const std::string line = "zorvane: the other machine closed the connection";
        std::string err;
        while ((err = host.err()).find(line) == std::string::npos && std::chrono::steady_clock::now() - killed < std::chrono::seconds(5))
            pause_ms(20);
        const auto said = std::chrono::steady_clock::now();
        ASSERT_NE(err.find(line), std::string::npos) << what << ": " << err;
        EXPECT_FALSE(host.exited()) << what << ": the line comes before the window closes";
        std::string held;
        while (held.empty() && std::chrono::steady_clock::now() - said < std::chrono::seconds(3)) {
            held = display.run("xdotool search --name '^zorvane - closes in 5 s or at a key$'");
            if (held.find_first_of("0123456789") != 0) held.clear();
            pause_ms(20);
        }
        ASSERT_FALSE(held.empty()) << what << ": the window says why, and that it closes: " << host.err();
        if (press_a_key) {
            display.run("xdotool windowfocus --sync " + held.substr(0, held.find('\n')));
            display.run("xdotool key space");
        }
        EXPECT_EQ(host.wait(20), 2) << what;
        const double open = std::chrono::duration<double>(std::chrono::steady_clock::now() - said).count();
        // Seen by the test a little after the program said it: closed at once by the key, or after
        // its five seconds by itself.
        if (press_a_key) EXPECT_LT(open, 4.0) << what;
        else EXPECT_GT(open, 4.0) << what;
        EXPECT_LT(open, 20.0) << what;
        EXPECT_EQ(count_lines(host.err(), line), 1) << host.err();
    }
}

}  // namespace
