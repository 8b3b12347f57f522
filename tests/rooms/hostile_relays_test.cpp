// The game against relays that misbehave: a close frame on a connection left open, a reason with
// a NUL in it, a relay that says nothing more once the room is made, and the real relay frozen
// (SIGSTOP) while the first player waits in its room. Each run is bounded in time.
#include <gtest/gtest.h>

#include <csignal>

#include "relay_program/relay_harness.h"
#include "rooms/hostile_relay.h"
#include "support/folder.h"
#include "support/process.h"
#include "support/run_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using relay_test::seconds_since;
using support::Folder;
using support::Process;
using support::zorvane;

struct Misbehaving {
    const char* name;
    std::string said;   // by the relay once the upgrade is answered, after which it keeps still
    const char* room;   // the link's, or "" to make one
    std::string line;   // the whole of what the game says
};

void PrintTo(const Misbehaving& m, std::ostream* os) { *os << m.name; }

struct HostileRelays : ::testing::TestWithParam<Misbehaving> {};

TEST_P(HostileRelays, TheGameEndsWithTheLineThatSaysWhatHappened) {
    const Misbehaving m = GetParam();
    hostile::Relay relay(m.said);
    Folder data{"hostile-data"}, work{"hostile-work", false};
    std::string link = relay.link();
    if (*m.room) link += std::string("?room=") + m.room;
    Process game({zorvane(), "--headless", "--room", link}, data.path, work / "out", work / "err");
    EXPECT_EQ(game.wait(20), 2) << game.err();
    std::string err = game.err();
    // The first player's wait is said before the end.
    if (!*m.room) err = err.substr(err.find('\n') + 1);
    EXPECT_EQ(err, m.line);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, HostileRelays,
    ::testing::Values(
        // A close frame's reason is the relay's word at once: the connection under it, left open,
        // holds the player about a second at most, not until the relay would have answered.
        Misbehaving{"ACloseFrameOnAConnectionLeftOpen", hostile::close(4001, "no such room (it may have closed)"),
                    "abcdefghijkm", "zorvane: cannot join the room: no such room (it may have closed)\n"},
        Misbehaving{"ARoomEndedOnAConnectionLeftOpen",
                    hostile::text("room abcdefghijkm") + hostile::close(4006, "the room was idle too long"), "",
                    "zorvane: the relay ended the room: the room was idle too long\n"},
        // All of a reason is shown, escaped, past a NUL too.
        Misbehaving{"AReasonWithANul", hostile::close(4001, std::string("no\0such\x1b[31m room", 17)), "abcdefghijkm",
                    "zorvane: cannot join the room: no\\x00such\\x1b[31m room\n"},
        // No ping, no word: a relay that is no longer there though its connection seems open.
        Misbehaving{"ARelaySilentOnceTheRoomIsMade", hostile::text("room abcdefghijkm"), "",
                    "zorvane: the relay stopped answering\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The relay pings a waiting client, which so knows it is there; frozen, it stops, and the
// waiting player is told within seconds.
TEST(FrozenRelay, TheWaitingPlayerHearsThePingsAndThenTheirEnd) {
    relay_test::Relay relay({}, "frozen-relay");
    Folder data{"frozen-data"}, work{"frozen-work", false};
    Process first({zorvane(), "--headless", "--room", "http://127.0.0.1:" + std::to_string(relay.port) + "/"}, data.path,
                  work / "out", work / "err");
    ASSERT_FALSE(first.err_once("the link to share", 10).empty()) << first.err();
    // Longer than the silence a waiting client takes: the pings came.
    std::this_thread::sleep_for(std::chrono::seconds(7));
    ASSERT_TRUE(first.running()) << first.err();
    relay.process().signal(SIGSTOP);
    const auto stopped = Clock::now();
    const int status = first.wait(30);
    const double after = seconds_since(stopped);
    relay.process().signal(SIGCONT);
    EXPECT_EQ(status, 2) << first.err();
    EXPECT_NE(first.err().find("zorvane: the relay stopped answering\n"), std::string::npos) << first.err();
    EXPECT_GE(after, 2.0) << "it cannot have missed two pings yet";
}

}  // namespace
