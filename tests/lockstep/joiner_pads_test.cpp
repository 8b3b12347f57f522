// The joining machine's game controllers, when the two machines' key bindings differ: they must
// press the keys of the waiting machine's bindings, which the match is played on and by which the
// lockstep takes the joiner's keys as its seat's. The waiting machine is the real game on
// 127.0.0.1; the joiner a lockstep in this process around a host that only keeps the options it
// is started with, so that the keys its controllers would press can be looked at.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <vector>

#include "app/programs.h"
#include "host/pad_layout.h"
#include "net/lockstep.h"
#include "relay_program/relay_harness.h"
#include "support/folder.h"
#include "support/process.h"
#include "support/waiting_port.h"
#include "support/run_folder.h"

namespace {

namespace fs = std::filesystem;
using support::Folder;
using support::Process;

using support::zorvane;

// Starts when asked and keeps what it was given; hands in no key and waits for nothing.
struct StartedHost final : host::Host {
    std::optional<host::Options>& started;
    int& player;  // as the lockstep said it, where it does
    StartedHost(std::optional<host::Options>& s, int& p) : started(s), player(p) {}
    void playing_as(int p) override { player = p; }
    bool start(const host::Options& options, std::string&) override {
        started = options;
        return true;
    }
    void pump(const pc::BusPoint&, pc::KeySink&) override {}
    int64_t wait(pc::WaitKind, const pc::BusPoint&, int64_t until_ns) override { return until_ns; }
    void copied(const pc::ScreenView&, const pc::BusPoint&) override {}
    void finished(const pc::ScreenView&) override {}
};

// Every key the map presses, in one order, to compare two maps.
std::vector<std::pair<int, bool>> pressed(const host::PadKeyMap& m) {
    std::vector<std::pair<int, bool>> all;
    auto add = [&](host::SetOneKey k) { all.emplace_back(k.make, k.extended); };
    add(m.start);
    add(m.back);
    for (const host::PadPlayerKeys& p : m.players)
        for (host::SetOneKey k : {p.turn_left, p.turn_right, p.fire, p.charge, p.turbo}) add(k);
    return all;
}

// The waiting machine keeps the keys it starts with; the joining machine's own file has every
// action of both players on another key: player 1's turbo, turns, charge and fire on I J L K and
// Right Shift, player 2's on keypad 5, End, Page Down, Insert and Delete.
const std::string joiner_bindings{"\x17\x24\x26\x25\x36\x4c\x4f\x51\x52\x53", 10};

struct Meeting {
    const char* name;
    bool through_relay;
};

void PrintTo(const Meeting& m, std::ostream* os) { *os << m.name; }

struct JoinerPads : ::testing::TestWithParam<Meeting> {
    Folder host_data{"pads-host"}, join_data{"pads-join"}, work{"pads-work", false};
};

TEST_P(JoinerPads, PressTheKeysOfTheWaitingMachinesBindings) {
    const Meeting meeting = GetParam();
    join_data.write("zorvane.kbd", joiner_bindings);
    const host::Program& game = app::zorvane_program;
    const host::PadKeyMap waiting_keys = host::pad_key_map(game.pads, pc::Drive{host_data.path.string(), {}});
    const host::PadKeyMap own_keys = host::pad_key_map(game.pads, pc::Drive{join_data.path.string(), {}});
    ASSERT_NE(pressed(own_keys), pressed(waiting_keys)) << "the two machines' bindings must differ";

    std::optional<relay_test::Relay> relay;
    std::vector<std::string> args = {zorvane(), "--headless"};
    net::LockstepOptions own;
    if (meeting.through_relay) {
        relay.emplace(std::vector<std::string>{}, "pads-relay");
        args.insert(args.end(), {"--room", "http://127.0.0.1:" + std::to_string(relay->port) + "/"});
    } else {
        args.insert(args.end(), {"--host", "0"});
    }
    Process waiting(args, host_data.path, work / "host.out", work / "host.err");
    own.role = meeting.through_relay ? net::LockstepOptions::Role::room : net::LockstepOptions::Role::join;
    if (meeting.through_relay) {
        std::smatch link;
        const std::string line = waiting.err_once("the link to share", 10);
        ASSERT_TRUE(std::regex_search(line, link, std::regex("http://127\\.0\\.0\\.1:[0-9]+/\\?room=[a-z0-9-]+")))
            << waiting.err();
        own.address = link.str();
    } else {
        const int port = support::waiting_port(waiting.err_once("on port", 10));
        ASSERT_GT(port, 0) << waiting.err();
        own.address = "127.0.0.1:" + std::to_string(port);
    }

    // The joiner as the game's main sets it up: its controllers' keys from its own folder.
    pc::Settings settings{0, pc::Drive{join_data.path.string(), {}}};
    host::Options options;
    options.program = game.name;
    options.pad_keys = own_keys;
    std::optional<host::Options> started;
    int player = 0;
    {
        net::LockstepHost joiner(std::make_unique<StartedHost>(started, player), settings, game, own);
        std::string error;
        ASSERT_TRUE(joiner.start(options, error)) << error << "\n" << waiting.err();
    }
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(pressed(started->pad_keys), pressed(waiting_keys));
    // In a room the link, not the option, made it player 2: its host is told, to say so.
    EXPECT_EQ(player, meeting.through_relay ? 2 : 0);
    // Gone before a round, the joiner ends the waiting machine's run.
    EXPECT_NE(waiting.wait(10), Process::still_running) << waiting.err();
}

INSTANTIATE_TEST_SUITE_P(Meetings, JoinerPads,
                         ::testing::Values(Meeting{"OverTcp", false}, Meeting{"InARelaysRoom", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
