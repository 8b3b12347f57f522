// A player in a window meeting the other in a relay's room (the relay a program of its own on
// 127.0.0.1): the window says that it waits and shows the link to share, closing it ends the
// wait; and once the relay is gone mid-match the window says why before it closes.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "relay_program/relay_harness.h"
#include "support/process.h"
#include "support/xvfb.h"
// Xlib's names come last.
#include "support/window_picture.h"
#include "support/run_folder.h"
#include "support/x_clipboard.h"

namespace {

namespace fs = std::filesystem;
using relay_test::Relay;
using relay_test::seconds_since;
using support::Folder;
using Clock = std::chrono::steady_clock;

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using support::zorvane;

int count_of(const std::string& text, const std::string& line) {
    int n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

// What the rows from the one after `heading` to the next blank one read, the indent of each left
// out: a line of a notice, however many rows it takes.
std::string notice_line_after(const std::vector<std::string>& rows, const std::string& heading) {
    std::string line;
    bool in = false;
    for (const std::string& row : rows) {
        if (in && row.empty()) break;
        if (in) line += row.substr(std::min(row.find_first_not_of(' '), row.size()));
        if (row == "  " + heading) in = true;
    }
    return line;
}

struct RoomWindows : ::testing::Test {
    Relay relay{{}, "room-window-relay"};
    Folder first_dir{"rw-first"}, second_dir{"rw-second"}, work{"rw-work", false};
    xvfb::VirtualDisplay display;
    void SetUp() override {
        ASSERT_TRUE(xvfb::on_path("Xvfb") && xvfb::on_path("xdotool"))
            << "the window tests need Xvfb and xdotool (Debian: apt-get install xvfb xdotool)";
        ASSERT_NE(relay.port, 0);
        std::string error;
        ASSERT_TRUE(display.start(work.path, error)) << error;
        fs::create_directories(work / "tmp");
    }
    std::string relay_link() const { return "http://127.0.0.1:" + std::to_string(relay.port) + "/"; }
    // The link the window's standard error says to share, once it says it.
    static std::string link_of(xvfb::Windowed& w) {
        const std::regex link("the link to share: (http://127\\.0\\.0\\.1:[0-9]+/\\?room=[a-z0-9-]+)[ \n]");
        std::smatch found;
        for (int i = 0; i < 200; ++i) {
            const std::string err = w.err();
            if (std::regex_search(err, found, link)) return found[1].str();
            pause_ms(50);
        }
        return "";
    }
    // The window's own title once it reads `title`, within five seconds; what it reads then.
    std::string title_once(const xvfb::Windowed& w, const std::string& title) const {
        std::string own;
        for (int i = 0; i < 100 && own != title; ++i, pause_ms(50)) {
            own = display.run("xdotool getwindowname " + std::to_string(w.window_id()));
            if (!own.empty() && own.back() == '\n') own.pop_back();
        }
        return own;
    }
    // The window's text once a row of it reads `row`, within `seconds`; what it reads then.
    std::vector<std::string> rows_once(const xvfb::Windowed& w, const std::string& row, double seconds) const {
        const auto start = Clock::now();
        std::vector<std::string> rows;
        do {
            rows = xvfb::text_of(xvfb::picture_of(display.name(), w.window_id()));
            if (std::find(rows.begin(), rows.end(), row) != rows.end()) break;
            pause_ms(50);
        } while (seconds_since(start) < seconds);
        return rows;
    }
};

// The window says what it waits for and the link to share, as its standard error does, and Ctrl+C
// puts the link on the clipboard; a key does not end the wait, closing the window does, and that
// is no failure. The room goes with it: a friend who comes later is told so at once.
TEST_F(RoomWindows, TheWindowShowsTheLinkAndClosingItEndsTheWait) {
    xvfb::Windowed first(display, {zorvane(), "--room", relay_link()}, first_dir.path);
    ASSERT_TRUE(first.focus("zorvane - waiting for the other player")) << first.err();
    const std::string link = link_of(first);
    ASSERT_FALSE(link.empty()) << first.err();
    const std::vector<std::string> rows = rows_once(first, "  Closing this window stops the wait.", 10);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "  zorvane waits for the other player in a room of the relay."), rows.end())
        << xvfb::joined(rows);
    EXPECT_EQ(notice_line_after(rows, "The link to share:"), link) << xvfb::joined(rows);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "  Closing this window stops the wait."), rows.end()) << xvfb::joined(rows);

    first.keys("key space");
    EXPECT_EQ(xvfb::clipboard_text(display.name()), "") << "on the clipboard before Ctrl+C";
    first.keys("key ctrl+c");
    std::string copied;
    for (int i = 0; i < 100 && copied != link; ++i, pause_ms(50)) copied = xvfb::clipboard_text(display.name());
    EXPECT_EQ(copied, link);
    pause_ms(300);
    EXPECT_FALSE(first.exited()) << "a key ended the wait: " << first.err();
    ASSERT_TRUE(xvfb::close_window(display.name(), first.window_id()));
    EXPECT_EQ(first.wait(10), 0) << first.err();
    // Its own lines: the waiting one and no other (a display library may add some of its own).
    std::vector<std::string> own;
    std::string line;
    for (std::istringstream err(first.err()); std::getline(err, line);)
        if (line.rfind("zorvane:", 0) == 0) own.push_back(line);
    std::string watch_link = link;
    watch_link.replace(watch_link.find("?room="), 6, "?watch=");
    EXPECT_EQ(own, std::vector<std::string>{"zorvane: waiting for the other player; the link to share: " + link +
                                            " (to watch: " + watch_link + ")"});

    relay_test::Client late(relay.port, "/relay?room=" + link.substr(link.find("room=") + 5));
    ASSERT_TRUE(late.opened);
    const relay_test::Received told = late.read();
    EXPECT_EQ(told.kind, relay_test::Received::Kind::closed) << relay_test::describe(told);
    EXPECT_EQ(told.reason, "no such room (it may have closed)") << relay_test::describe(told);
}

// The relay killed in the middle of a match between the window and a headless machine: the line
// comes on standard error at once, the window says the same for five seconds and that it closes,
// then the program ends with 2.
TEST_F(RoomWindows, TheRelayGoneMidMatchIsSaidInTheWindowBeforeItCloses) {
    xvfb::Windowed first(display, {zorvane(), "--room", relay_link()}, first_dir.path);
    ASSERT_TRUE(first.focus("zorvane - waiting for the other player")) << first.err();
    const std::string link = link_of(first);
    ASSERT_FALSE(link.empty()) << first.err();
    // The second player's Space starts the match from the title.
    work.write("second.txt", "@6 down Space\n@7 up Space\n");
    support::Process second({zorvane(), "--headless", "--room", link, "--input", (work / "second.txt").string()},
                            second_dir.path, work / "second.out", work / "second.err", {{"TMPDIR", (work / "tmp").string()}});
    ASSERT_NE(second.err_once("plays player 2", 10).find("plays player 2"), std::string::npos) << second.err();
    // Once the other has joined, the window's own title, and which player this machine plays.
    ASSERT_EQ(title_once(first, "Zorvane - player 1"), "Zorvane - player 1") << first.err();
    pause_ms(1500);  // into the match
    ASSERT_FALSE(first.exited()) << first.err();
    ASSERT_TRUE(second.running()) << second.err();

    relay.process().signal(SIGKILL);
    const auto killed = Clock::now();
    const std::string line = "zorvane: the connection to the relay was lost";
    std::string err;
    while ((err = first.err()).find(line) == std::string::npos && seconds_since(killed) < 5) pause_ms(20);
    const auto said = Clock::now();
    ASSERT_NE(err.find(line), std::string::npos) << err;
    EXPECT_FALSE(first.exited()) << "the line comes before the window closes";
    const std::vector<std::string> rows = rows_once(first, "  " + line, 3);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "  " + line), rows.end()) << xvfb::joined(rows);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "  This window closes in 5 seconds, or at a key."), rows.end())
        << xvfb::joined(rows);
    EXPECT_NE(display.run("xdotool search --name '^zorvane - closes in 5 s or at a key$'").find_first_of("0123456789"),
              std::string::npos);

    EXPECT_EQ(first.wait(25), 2) << first.err();
    // Seen by the test a little after the program said it.
    EXPECT_GT(seconds_since(said), 4.0) << "the window says why for five seconds";
    EXPECT_LT(seconds_since(killed), 25.0);
    EXPECT_EQ(count_of(first.err(), line), 1) << first.err();
    EXPECT_EQ(second.wait(5), 2) << second.err();
    EXPECT_NE(second.err().find(line), std::string::npos) << second.err();
}

// A window that watches a room's match comes some seconds into it, catches up and follows it live
// for as long as it lasts, heard by the relay all along though it sends nothing but the answers
// to its pings; its title says it watches, and closing it ends the watching alone.
TEST_F(RoomWindows, AWatchingWindowFollowsTheMatchLiveAndClosingItLeavesThePlayersPlaying) {
    // A relay that drops a connection silent for two seconds.
    Relay quick({"--bound", "silence=2"}, "rw-quick-relay");
    ASSERT_NE(quick.port, 0);
    xvfb::Windowed first(display, {zorvane(), "--room", "http://127.0.0.1:" + std::to_string(quick.port) + "/"},
                         first_dir.path);
    ASSERT_TRUE(first.focus("zorvane - waiting for the other player")) << first.err();
    const std::string link = link_of(first);
    ASSERT_FALSE(link.empty()) << first.err();
    work.write("second.txt", "@6 down Space\n@7 up Space\n");
    support::Process second({zorvane(), "--headless", "--room", link, "--input", (work / "second.txt").string()},
                            second_dir.path, work / "second.out", work / "second.err", {{"TMPDIR", (work / "tmp").string()}});
    ASSERT_EQ(title_once(first, "Zorvane - player 1"), "Zorvane - player 1") << first.err();
    pause_ms(3000);  // into the match, so that there is some of it to catch up

    std::string watch = link;
    watch.replace(watch.find("?room="), 6, "?watch=");
    Folder watcher_dir{"rw-watcher"};
    xvfb::Windowed watcher(display, {zorvane(), "--room", watch}, watcher_dir.path);
    // Its title once it watches: the window is found by it.
    ASSERT_TRUE(watcher.focus("Zorvane - watching")) << watcher.err();
    EXPECT_NE(first.err_once("1 watching", 10).find("zorvane: 1 watching"), std::string::npos) << first.err();
    EXPECT_NE(watcher.err_once("watching live", 10).find("zorvane: watching live from copy"), std::string::npos)
        << watcher.err();
    pause_ms(8000);  // four times the relay's silence bound
    EXPECT_FALSE(watcher.exited()) << watcher.err();
    EXPECT_EQ(first.err().find("0 watching"), std::string::npos) << "the relay dropped the spectator: " << first.err();

    ASSERT_TRUE(xvfb::close_window(display.name(), watcher.window_id()));
    EXPECT_EQ(watcher.wait(10), 0) << watcher.err();
    EXPECT_NE(first.err_once("0 watching", 10).find("zorvane: 0 watching"), std::string::npos) << first.err();
    EXPECT_FALSE(first.exited()) << first.err();
    EXPECT_TRUE(second.running()) << second.err();
    ASSERT_TRUE(xvfb::close_window(display.name(), first.window_id()));
    first.wait(10);
}

// A window that waits for anyone says so, with no link; the next to ask, a headless machine here,
// is its stranger, and the window plays player 1.
TEST_F(RoomWindows, AWindowWaitingForAnyonePlaysTheNextToAsk) {
    xvfb::Windowed first(display, {zorvane(), "--room", relay_link(), "--anyone"}, first_dir.path);
    ASSERT_TRUE(first.focus("zorvane - waiting for anyone")) << first.err();
    const std::vector<std::string> rows = rows_once(first, "  Closing this window stops the wait.", 10);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "  zorvane waits for anyone to play through the relay."), rows.end())
        << xvfb::joined(rows);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "  The first other player to ask plays you."), rows.end())
        << xvfb::joined(rows);
    EXPECT_EQ(first.err().find("room="), std::string::npos) << first.err();

    work.write("second.txt", "@6 down Space\n@7 up Space\n");
    support::Process second({zorvane(), "--headless", "--room", relay_link(), "--anyone", "--input",
                             (work / "second.txt").string()},
                            second_dir.path, work / "second.out", work / "second.err", {{"TMPDIR", (work / "tmp").string()}});
    ASSERT_NE(second.err_once("plays player 2", 10).find("plays player 2"), std::string::npos) << second.err();
    ASSERT_EQ(title_once(first, "Zorvane - player 1"), "Zorvane - player 1") << first.err();
    pause_ms(1000);  // into the match
    ASSERT_TRUE(second.running()) << second.err();
    ASSERT_TRUE(xvfb::close_window(display.name(), first.window_id()));
    first.wait(10);
    EXPECT_EQ(second.wait(10), 2) << second.err();
    EXPECT_NE(second.err().find("the other player left"), std::string::npos) << second.err();
}

}  // namespace
