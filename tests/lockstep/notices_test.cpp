// The lockstep's own notices while a machine waits, as the host it wraps has them said: its own
// words for how a wait ends, and in a room the link offered to copy. The host here shows nothing:
// it keeps what it was handed and ends the wait as a closed window does.
#include <gtest/gtest.h>

#include <regex>

#include "app/computer_players.h"
#include "app/programs.h"
#include "host/render.h"
#include "net/lockstep.h"
#include "relay_program/relay_harness.h"
#include "support/folder.h"

namespace {

using support::Folder;

struct WaitingHost final : host::Host {
    std::string shown;   // the notice's text, as the last one read
    std::string copyable;
    int player = 0;
    bool start(const host::Options&, std::string&) override { return true; }
    bool real_time() const override { return true; }
    void pump(const pc::BusPoint&, pc::KeySink&) override {}
    int64_t wait(pc::WaitKind, const pc::BusPoint&, int64_t until_ns) override { return until_ns; }
    void copied(const pc::ScreenView&, const pc::BusPoint&) override {}
    void finished(const pc::ScreenView&) override {}
    NoticeEnd show_notice(const pc::ScreenView& screen, const std::string&, std::chrono::milliseconds) override {
        shown = host::text_screen_lines(screen);
        return NoticeEnd::closed;
    }
    std::string how_a_wait_ends() const override { return "Press the red button to stop."; }
    void playing_as(int p) override { player = p; }
    void offer_copy(const std::string& text) override { copyable = text; }
};

// The wait, ended by the player, in the host's words and no other host's.
void expect_own_words(const WaitingHost& host) {
    EXPECT_NE(host.shown.find("\n  Press the red button to stop."), std::string::npos) << host.shown;
    EXPECT_EQ(host.shown.find("window"), std::string::npos) << host.shown;
}

struct Notices : ::testing::Test {
    Folder data{"notices-data"};
    pc::Settings settings{0, pc::Drive{data.path.string(), {}}};
    host::Options options;
    Notices() { options.program = app::zorvane_program.name; }
};

TEST_F(Notices, AWaitAtAPortIsEndedAsTheHostSays) {
    net::LockstepOptions own;
    own.role = net::LockstepOptions::Role::listen;
    own.address = "0";
    auto waiting = std::make_unique<WaitingHost>();
    const WaitingHost& seen = *waiting;
    net::LockstepHost lockstep(std::move(waiting), settings, app::zorvane_program, own);
    std::string error;
    EXPECT_FALSE(lockstep.start(options, error));
    EXPECT_EQ(error, "") << "the player's own choice";
    expect_own_words(seen);
    EXPECT_EQ(seen.copyable, "") << "nothing but a room's link is offered";
    EXPECT_EQ(seen.player, 0);
}

// Played alone in the room's wait or with the computer flying a seat (the computer's host then
// stands between the lockstep and the window, and must pass the notice and the link on).
class RoomNotices : public Notices, public ::testing::WithParamInterface<bool> {};

TEST_P(RoomNotices, ARoomsWaitOffersItsLinkAndIsEndedAsTheHostSays) {
    relay_test::Relay relay({}, "notices-relay");
    ASSERT_NE(relay.port, 0);
    net::LockstepOptions own;
    own.role = net::LockstepOptions::Role::room;
    own.address = "http://127.0.0.1:" + std::to_string(relay.port) + "/";
    auto waiting = std::make_unique<WaitingHost>();
    const WaitingHost& seen = *waiting;
    std::unique_ptr<host::Host> inner = std::move(waiting);
    if (GetParam()) {
        computer::ComputerOptions computer;
        computer.seats.push_back({.seat = 1, .level = computer::Level::beginner});
        std::string error;
        inner = app::computer_around(std::move(inner), computer, app::zorvane_program, settings.drive, error);
        ASSERT_TRUE(inner) << error;
    }
    std::string made;
    net::LockstepHost lockstep(std::move(inner), settings, app::zorvane_program, own);
    lockstep.watch_room({[&](const std::string& link) { made = link; }, {}, {}, {}, {}, {}, {}});
    std::string error;
    EXPECT_FALSE(lockstep.start(options, error));
    EXPECT_EQ(error, "") << "the player's own choice";
    ASSERT_TRUE(std::regex_match(made, std::regex("http://127\\.0\\.0\\.1:[0-9]+/\\?room=[a-z0-9-]+"))) << made;
    EXPECT_EQ(seen.copyable, made);
    EXPECT_NE(seen.shown.find(made), std::string::npos) << seen.shown;
    expect_own_words(seen);
    EXPECT_EQ(seen.player, 0) << "nobody came to pair with";
}

INSTANTIATE_TEST_SUITE_P(AloneOrWithTheComputer, RoomNotices, ::testing::Bool());

}  // namespace
