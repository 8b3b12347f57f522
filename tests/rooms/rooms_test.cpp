// Two headless machines meeting in a relay's room on 127.0.0.1 (the relay a program of its own,
// on a port the system chose): a whole match, what each machine is told when the other, or the
// relay, goes wrong, and a stranger in the room. Every run is bounded in time.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <thread>

#include "net/protocol.h"
#include "relay_program/relay_harness.h"
#include "rooms/tls_proxy.h"
#include "support/folder.h"
#include "support/process.h"
#include "support/run_folder.h"

namespace {

namespace fs = std::filesystem;
using relay_test::Client;
using relay_test::Received;
using relay_test::Relay;
using relay_test::seconds_since;
using support::Folder;
using support::Process;
using Clock = std::chrono::steady_clock;

using support::zorvane;

using support::read_file;

// The keys of the match the TCP lockstep tests play: player 1 destroys its own ship with two
// shells burst beside it while player 2 flies; and the same keys as one machine alone gets them
// with the default delay of 3 (player 2's keys as its seat's).
const std::string first_keys =
    "@6 down Space\n@7 up Space\n#2 down S\n#3 up S\n#82 down LShift\n#83 up LShift\n#83 down S\n#84 up S\n"
    "#163 down LShift\n#164 up LShift\n";
// Times as player 2's own machine counts them, before the delay is added.
const std::string second_keys = "#10 down A\n#30 up A\n#40 down Up\n#41 up Up\n#50 down Right\n#70 up Right\n"
                                "#90 down W\n#91 up W\n";
// Each time is 3 later than in the two lists above: player 1's @6 is @9 here and player 2's #10 is
// #13. Player 2's A and W appear as 0x4b and 0x48, while Up and Right keep their names. A change
// to either list or to the default delay must be carried over here by hand.
const std::string merged_keys =
    "@9 down Space\n@10 up Space\n#5 down S\n#6 up S\n#13 down 0x4b\n#33 up 0x4b\n#43 down Up\n#44 up Up\n"
    "#53 down Right\n#73 up Right\n#85 down LShift\n#86 up LShift\n#86 down S\n#87 up S\n#93 down 0x48\n"
    "#94 up 0x48\n#166 down LShift\n#167 up LShift\n";

// One relay and up to two players for each test. The players are declared after the folders they
// use, so they are destroyed before them. A test calls make_room, checks the link it returns and
// passes it to join_room.
struct Rooms : ::testing::Test {
    Relay relay{{}, "rooms-relay"};
    // A data folder for each player, so that two machines on one computer share no files there.
    Folder first_data{"rooms-first"}, second_data{"rooms-second"}, work{"rooms-work", false};
    std::unique_ptr<Process> first, second;
    // Handed to each player when it starts, so additions must come before make_room or join_room
    // to have an effect.
    std::vector<std::pair<std::string, std::string>> env;

    void SetUp() override {
        // A TMPDIR of the test's own makes it possible to check afterwards that the players left
        // nothing in it.
        fs::create_directories(work / "tmp");
        env = {{"TMPDIR", (work / "tmp").string()}};
    }
    // A link without a room, which asks the relay to make one.
    std::string relay_link() const { return "http://127.0.0.1:" + std::to_string(relay.port) + "/"; }
    // Writes a key script into the work folder and returns its path, ready to follow --input.
    std::string script(const std::string& name, const std::string& text) {
        work.write(name, text);
        return (work / name).string();
    }
    // The first player, making a room at `relay` (the relay's own link unless another is named);
    // the link it says to share.
    std::string make_room(std::vector<std::string> args, const std::string& relay = "") {
        // The program and the common arguments go in front of the test's own. The parameter hides
        // the fixture's `relay` here, but relay_link still reads the fixture's port.
        args.insert(args.begin(), {zorvane(), "--headless", "--room", relay.empty() ? relay_link() : relay});
        first = std::make_unique<Process>(args, first_data.path, work / "first.out", work / "first.err", env);
        const std::string line = first->err_once("the link to share", 10);
        std::smatch found;
        // EXPECT, because ASSERT cannot be used in a function that returns a value. A missing link
        // comes back as "", which the callers check before they go on.
        EXPECT_TRUE(std::regex_search(line, found, std::regex("https?://127\\.0\\.0\\.1:[0-9]+/\\?room=[a-z0-9-]+")))
            << first->err();
        return found.empty() ? "" : found.str();
    }
    // Returns as soon as the program is started. A test that needs the match under way must wait
    // for the line "plays player 2" itself.
    void join_room(const std::string& link, std::vector<std::string> args) {
        args.insert(args.begin(), {zorvane(), "--headless", "--room", link});
        second = std::make_unique<Process>(args, second_data.path, work / "second.out", work / "second.err", env);
    }
    // Skips the five characters of "room=": a link ending in "?room=abc-23" gives "abc-23". The
    // link must name a room, as each one matched by make_room does.
    std::string room_of(const std::string& link) const { return link.substr(link.find("room=") + 5); }

    // As on the internet: the relay behind a TLS-terminating proxy, with a certificate from an
    // authority of the test's own, which the players trust.
    std::unique_ptr<Folder> certificates;
    std::unique_ptr<tls_test::Authority> authority;
    std::unique_ptr<tls_test::TlsProxy> proxy;
    static std::string https_link(std::uint16_t port) { return "https://127.0.0.1:" + std::to_string(port) + "/"; }
    // The proxy, its certificate for `names`; its link.
    std::string behind_a_proxy(const std::string& names = "IP:127.0.0.1,DNS:localhost", bool abrupt = false) {
        // The order matters: the authority keeps its files in this folder, the proxy needs a
        // certificate from the authority, and the relay's port must already be known.
        certificates = std::make_unique<Folder>("rooms-certificates", false);
        authority = std::make_unique<tls_test::Authority>(*certificates, "ours");
        proxy = std::make_unique<tls_test::TlsProxy>(relay.port, authority->issue("relay", names), abrupt);
        // The proxy's port, not the relay's, so that players given this link go through TLS.
        return https_link(proxy->port);
    }
    // SSL_CERT_FILE is where OpenSSL looks for trusted authorities in place of its built-in
    // default. It is set for the players only, not for the test program, and needs behind_a_proxy
    // to have made the authority.
    void trust_our_authority() { env.push_back({"SSL_CERT_FILE", authority->pem().string()}); }
};

// The names in a folder of shots. A missing folder gives an empty list, so it shows up as a
// mismatch and not as an exception.
std::vector<std::string> frames(const fs::path& dir) {
    std::vector<std::string> names;
    if (fs::exists(dir))
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so two lists can be compared only once sorted.
    std::sort(names.begin(), names.end());
    return names;
}

// Both players' screens, copy for copy, are those of one machine playing the merged keys alone.
void expect_one_machines_screens(Rooms& t) {
    Folder single{"rooms-single"};
    ASSERT_EQ(Process({zorvane(), "--headless", "--input", t.script("merged.txt", merged_keys), "--shots",
                       (t.work / "single-shots").string()},
                      single.path, t.work / "single.out", t.work / "single.err")
                  .wait(60),
              0);
    const auto names = frames(t.work / "single-shots");
    ASSERT_GT(names.size(), 160u);
    EXPECT_EQ(frames(t.work / "first-shots"), names);
    EXPECT_EQ(frames(t.work / "second-shots"), names);
    for (const std::string& name : names) {
        const std::string expected = read_file(t.work / "single-shots" / name);
        ASSERT_TRUE(read_file(t.work / "first-shots" / name) == expected) << "the first player's " << name;
        ASSERT_TRUE(read_file(t.work / "second-shots" / name) == expected) << "the second player's " << name;
    }
}

TEST_F(Rooms, AMatchThroughTheRelayIsEveryCopyOfOneMachinePlayingTheMergedKeys) {
    const std::string link = make_room({"--input", script("first.txt", first_keys), "--shots", (work / "first-shots").string()});
    ASSERT_FALSE(link.empty());
    join_room(link, {"--input", script("second.txt", second_keys), "--shots", (work / "second-shots").string()});
    EXPECT_EQ(first->wait(120), 0) << first->err();
    EXPECT_EQ(second->wait(10), 0) << second->err();
    EXPECT_NE(second->err().find("this machine plays player 2"), std::string::npos) << second->err();

    expect_one_machines_screens(*this);
    EXPECT_TRUE(fs::is_empty(work / "tmp")) << "the joiner's private folder is left";
}

// A longer match, which ends at about copy 1,870: player 1 destroys its own ship late, while
// player 2 turns and flies, each pressing only its own seat's keys; and the same as one machine
// alone gets them, each stamp the default delay of 3 later.
const std::string late_first_keys =
    "@6 down Space\n@7 up Space\n#1702 down S\n#1703 up S\n#1782 down LShift\n#1783 up LShift\n#1783 down S\n"
    "#1784 up S\n#1863 down LShift\n#1864 up LShift\n";
const std::string late_second_keys =
    "#100 down Up\n#101 up Up\n#300 down Right\n#330 up Right\n#600 down Up\n#601 up Up\n#900 down Right\n"
    "#910 up Right\n";
const std::string late_merged_keys =
    "@9 down Space\n@10 up Space\n#103 down Up\n#104 up Up\n#303 down Right\n#333 up Right\n#603 down Up\n"
    "#604 up Up\n#903 down Right\n#913 up Right\n#1705 down S\n#1706 up S\n#1785 down LShift\n#1786 up LShift\n"
    "#1786 down S\n#1787 up S\n#1866 down LShift\n#1867 up LShift\n";

// A spectator that comes at copy 1,000 catches up from the relay's keeping and then sees every
// copy the players see; the players play as one machine alone would, watched or not.
TEST_F(Rooms, ASpectatorWhoComesAtCopy1000SeesThePlayersScreens) {
    const std::string link =
        make_room({"--input", script("first.txt", late_first_keys), "--shots", (work / "first-shots").string()});
    ASSERT_FALSE(link.empty());
    const std::string watch = "http://127.0.0.1:" + std::to_string(relay.port) + "/?watch=" + room_of(link);
    EXPECT_NE(first->err().find("(to watch: " + watch + ")"), std::string::npos) << first->err();
    join_room(link, {"--input", script("second.txt", late_second_keys), "--shots", (work / "second-shots").string()});
    const auto start = Clock::now();
    while (!fs::exists(work / "first-shots" / "frame-001000.png") && first->running() && seconds_since(start) < 60)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(work / "first-shots" / "frame-001000.png")) << first->err();
    Folder watcher_data{"rooms-watcher", false};
    Process watcher({zorvane(), "--headless", "--room", watch, "--shots", (work / "watcher-shots").string()},
                    watcher_data.path, work / "watcher.out", work / "watcher.err", env);
    EXPECT_EQ(first->wait(120), 0) << first->err();
    EXPECT_EQ(second->wait(10), 0) << second->err();
    EXPECT_EQ(watcher.wait(60), 0) << watcher.err();
    EXPECT_EQ(watcher.err().rfind("zorvane: watching the room", 0), 0u) << watcher.err();
    EXPECT_NE(first->err().find("zorvane: 1 watching\n"), std::string::npos) << "the players hear how many watch";

    Folder single{"rooms-single"};
    ASSERT_EQ(Process({zorvane(), "--headless", "--input", script("merged.txt", late_merged_keys), "--shots",
                       (work / "single-shots").string()},
                      single.path, work / "single.out", work / "single.err")
                  .wait(60),
              0);
    const auto names = frames(work / "single-shots");
    ASSERT_GT(names.size(), 1500u);
    EXPECT_EQ(frames(work / "first-shots"), names);
    EXPECT_EQ(frames(work / "watcher-shots"), names);
    for (const std::string& name : {std::string("frame-001500.png"), names.back()}) {
        const std::string expected = read_file(work / "first-shots" / name);
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_TRUE(read_file(work / "watcher-shots" / name) == expected) << "the spectator's " << name;
        EXPECT_TRUE(read_file(work / "second-shots" / name) == expected) << "the second player's " << name;
        EXPECT_TRUE(read_file(work / "single-shots" / name) == expected) << "one machine alone's " << name;
    }
    EXPECT_TRUE(fs::is_empty(work / "tmp")) << "the spectator's private folder is left";
}

// Two who ask the relay for anyone play as a made room's two: the one who waited sends its
// files and is player 1, whatever order the machines were told to play in.
TEST_F(Rooms, TwoStrangersPlayAMatchAsTheTwoOfARoom) {
    first = std::make_unique<Process>(
        std::vector<std::string>{zorvane(), "--headless", "--room", relay_link(), "--anyone", "--input",
                                 script("first.txt", first_keys), "--shots", (work / "first-shots").string()},
        first_data.path, work / "first.out", work / "first.err", env);
    EXPECT_NE(first->err_once("waiting for anyone", 10).find("through the relay"), std::string::npos) << first->err();
    second = std::make_unique<Process>(
        std::vector<std::string>{zorvane(), "--headless", "--room", relay_link(), "--anyone", "--input",
                                 script("second.txt", second_keys), "--shots", (work / "second-shots").string()},
        second_data.path, work / "second.out", work / "second.err", env);
    EXPECT_EQ(first->wait(120), 0) << first->err();
    EXPECT_EQ(second->wait(10), 0) << second->err();
    EXPECT_NE(first->err().find("this machine plays player 1"), std::string::npos) << first->err();
    EXPECT_NE(second->err().find("joined a stranger's room; this machine plays player 2"), std::string::npos)
        << second->err();
    EXPECT_EQ(first->err().find("room="), std::string::npos) << "a stranger's room has no link: " << first->err();

    expect_one_machines_screens(*this);
}

// A wait nobody answers ends with the relay's reason; --anyone without a relay's address to wait
// at is refused before anything starts.
TEST_F(Rooms, AStrangersWaitEndsWithItsReasonAndAMisusedAnyoneIsOneLine) {
    Relay short_wait{{"--waiting", "1"}, "rooms-short-wait"};
    const std::string link = "http://127.0.0.1:" + std::to_string(short_wait.port) + "/";
    Process alone({zorvane(), "--headless", "--room", link, "--anyone"}, first_data.path, work / "alone.out",
                  work / "alone.err", env);
    EXPECT_EQ(alone.wait(30), 2) << alone.err();
    EXPECT_EQ(alone.err(), "zorvane: waiting for anyone to play through the relay\n"
                           "zorvane: the relay ended the room: nobody came to play\n");
    struct Case {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--anyone"}, "zorvane: --anyone needs --room with the relay's address, as in --room http://HOST:PORT/ --anyone\n"},
        {{"--host", "0", "--anyone"}, "zorvane: --anyone needs --room with the relay's address, as in --room http://HOST:PORT/ --anyone\n"},
        {{"--room", link + "?room=abcdefghijkm", "--anyone"},
         "zorvane: --anyone takes the relay's address, a link that names no room, not \"" + std::string(link) +
             "?room=abcdefghijkm\"\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{zorvane(), "--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Process refused(args, first_data.path, work / "refused.out", work / "refused.err", env);
        EXPECT_EQ(refused.wait(10), 2) << c.line;
        EXPECT_EQ(refused.err(), c.line);
    }
}

// ---- something goes away mid-match: the one left is told within 5 s

struct Gone {
    // One way for a match to break. A null line marks the player who is killed and so has nothing
    // to say; when the relay dies, both players have a line. `path` is direct unless a case names
    // a proxy.
    const char* name;
    enum { first_player, second_player, the_relay } who;
    const char* first_line;   // what the first player says, when it is left
    const char* second_line;  // what the second player says, when it is left
    enum { direct, proxy, abrupt_proxy } path = direct;
};

// googletest finds this by its name and uses it to show the parameter; otherwise it would print
// the struct's raw bytes.
void PrintTo(const Gone& g, std::ostream* os) { *os << g.name; }

// Rooms already is a Test, so the parameter comes from WithParamInterface and not from
// TestWithParam, which would bring in a second Test base.
struct SomethingGone : Rooms, ::testing::WithParamInterface<Gone> {};

TEST_P(SomethingGone, WhoIsLeftEndsInTimeAndSaysWhy) {
    const Gone g = GetParam();
    std::string at;
    if (g.path != Gone::direct)
        at = behind_a_proxy("IP:127.0.0.1,DNS:localhost", g.path == Gone::abrupt_proxy), trust_our_authority();
    // The match starts and goes on with nobody pressing a key.
    const std::string link = make_room({"--input", script("first.txt", "@6 down Space\n@7 up Space\n")}, at);
    ASSERT_FALSE(link.empty());
    join_room(link, {});
    ASSERT_FALSE(second->err_once("plays player 2", 10).empty()) << second->err();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(first->running()) << first->err();
    ASSERT_TRUE(second->running()) << second->err();
    if (g.who == Gone::first_player) first->signal(SIGKILL);
    if (g.who == Gone::second_player) second->signal(SIGKILL);
    if (g.who == Gone::the_relay) relay.process().signal(SIGKILL);
    const auto start = Clock::now();
    for (auto [left, line] : {std::pair{first.get(), g.first_line}, std::pair{second.get(), g.second_line}}) {
        if (!line) continue;
        const int status = left->wait(20);
        EXPECT_LT(seconds_since(start), 15.0) << "its 5 s, with room for a busy machine";
        EXPECT_EQ(status, 2) << left->err();
        EXPECT_NE(left->err().find(line), std::string::npos) << left->err();
    }
    first->signal(SIGKILL);
    second->signal(SIGKILL);
}

// The last argument names each case by its own `name`, which must be unique and made of letters,
// digits and underscores. Behind either proxy the lines are the same as on a direct path.
INSTANTIATE_TEST_SUITE_P(
    Rooms, SomethingGone,
    ::testing::Values(Gone{"FirstPlayerKilled", Gone::first_player, nullptr, "the relay ended the room: the other player left"},
                      Gone{"SecondPlayerKilled", Gone::second_player, "the relay ended the room: the other player left", nullptr},
                      Gone{"RelayKilled", Gone::the_relay, "the connection to the relay was lost",
                           "the connection to the relay was lost"},
                      Gone{"SecondPlayerKilledBehindAProxy", Gone::second_player,
                           "the relay ended the room: the other player left", nullptr, Gone::proxy},
                      Gone{"SecondPlayerKilledBehindAnAbruptProxy", Gone::second_player,
                           "the relay ended the room: the other player left", nullptr, Gone::abrupt_proxy},
                      Gone{"RelayKilledBehindAProxy", Gone::the_relay, "the connection to the relay was lost",
                           "the connection to the relay was lost", Gone::proxy}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- what cannot be joined, and strangers in the room

TEST_F(Rooms, AThirdJoinerIsRefusedWithTheRelaysReason) {
    const std::string link = make_room({"--input", script("first.txt", "@100000000 down Space\n")});
    ASSERT_FALSE(link.empty());
    join_room(link, {});
    ASSERT_FALSE(second->err_once("plays player 2", 10).empty()) << second->err();
    Folder third_data{"rooms-third"};
    const auto start = Clock::now();
    Process third({zorvane(), "--headless", "--room", link}, third_data.path, work / "third.out", work / "third.err", env);
    EXPECT_EQ(third.wait(20), 2);
    EXPECT_LT(seconds_since(start), 15.0);
    EXPECT_EQ(third.err(), "zorvane: cannot join the room: the room is full\n");
    EXPECT_TRUE(first->running()) << first->err();
    EXPECT_TRUE(second->running()) << second->err();
}

TEST_F(Rooms, ARoomThatIsNotThereAndARelayThatIsNotThereEndInTime) {
    const auto start = Clock::now();
    Process nobody({zorvane(), "--headless", "--room", relay_link() + "?room=abcdefghijkm"}, second_data.path,
                   work / "a.out", work / "a.err", env);
    EXPECT_EQ(nobody.wait(10), 2);
    EXPECT_EQ(nobody.err(), "zorvane: cannot join the room: no such room (it may have closed)\n");
    relay.process().signal(SIGKILL);
    relay.process().wait(5);
    Process no_relay({zorvane(), "--headless", "--room", relay_link()}, second_data.path, work / "b.out", work / "b.err", env);
    EXPECT_EQ(no_relay.wait(10), 2);
    EXPECT_NE(no_relay.err().find("cannot reach the relay at 127.0.0.1:"), std::string::npos) << no_relay.err();
    EXPECT_LT(seconds_since(start), 25.0);
}

// One thing to send and the line it must lead to. `bytes` is a std::string and carries its own
// length.
struct Stranger {
    const char* name;
    std::string bytes;  // what the second "player" sends once paired
    const char* line;   // what the first player says
};

void PrintTo(const Stranger& s, std::ostream* os) { *os << s.name; }

struct Strangers : Rooms, ::testing::WithParamInterface<Stranger> {};

// A client of the test's own takes the second seat and sends what no machine sends.
TEST_P(Strangers, TheFirstPlayerEndsInTimeWithOneLine) {
    const Stranger s = GetParam();
    const std::string link = make_room({"--input", script("first.txt", "@100000000 down Space\n")});
    ASSERT_FALSE(link.empty());
    Client stranger(relay.port, "/relay?room=" + room_of(link));
    ASSERT_TRUE(stranger.opened);
    Received paired = stranger.read();
    ASSERT_EQ(paired.data, "paired 2") << relay_test::describe(paired);
    stranger.send(s.bytes);
    const auto start = Clock::now();
    EXPECT_EQ(first->wait(20), 2) << first->err();
    EXPECT_LT(seconds_since(start), 15.0);
    EXPECT_NE(first->err().find(s.line), std::string::npos) << first->err();
}

// The two cases fail in different places. 64 bytes are within the relay's limit, so they reach the
// first player, which cannot read them. 200 * 1024 = 204800 bytes are over it, so the relay ends
// the room and the first player hears only that the other left.
INSTANTIATE_TEST_SUITE_P(
    Rooms, Strangers,
    ::testing::Values(Stranger{"Garbage", std::string(64, '\x5a'), "the other machine sent something this one cannot read"},
                      Stranger{"OversizedFrame", std::string(200 * 1024, '\x01'), "the relay ended the room: the other player left"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- behind a TLS-terminating proxy, as on the internet: one https:// link for the browser and
// the game alike, the proxy's certificate checked

TEST_F(Rooms, TwoMachinesPlayAMatchFromTheSameHttpsLink) {
    const std::string at = behind_a_proxy();
    trust_our_authority();
    const std::string link = make_room({"--input", script("first.txt", first_keys)}, at);
    // rfind from position 0 tests for a prefix. The link to share must carry the proxy's https
    // address, because the relay's own would lead the second player past TLS.
    ASSERT_EQ(link.rfind(at + "?room=", 0), 0u) << link;
    join_room(link, {"--input", script("second.txt", second_keys)});
    EXPECT_EQ(first->wait(120), 0) << first->err();
    EXPECT_EQ(second->wait(10), 0) << second->err();
    EXPECT_NE(second->err().find("this machine plays player 2"), std::string::npos) << second->err();
}

// One reason for a player to turn away from a relay. `what` chooses both the authority the player
// trusts and the port it is sent to.
struct Untrusted {
    const char* name;
    enum { another_authority, system_store, another_name, silent, no_tls } what;
    const char* line;  // after "cannot reach the relay at 127.0.0.1:PORT: "
};

void PrintTo(const Untrusted& u, std::ostream* os) { *os << u.name; }

struct UntrustedRelays : Rooms, ::testing::WithParamInterface<Untrusted> {};

// Nothing is sent to a relay whose certificate does not pass; the player is told why in one line,
// within the time a relay has to answer.
TEST_P(UntrustedRelays, EndInTimeWithOneLine) {
    const Untrusted u = GetParam();
    behind_a_proxy(u.what == Untrusted::another_name ? "DNS:localhost" : "IP:127.0.0.1,DNS:localhost");
    if (u.what == Untrusted::another_authority) {
        tls_test::Authority other(*certificates, "other");
        env.push_back({"SSL_CERT_FILE", other.pem().string()});
    } else if (u.what != Untrusted::system_store) {
        trust_our_authority();
    }
    // A port that takes connections and never says a word; the relay's own, which speaks no TLS.
    relay_test::asio::io_context io;
    relay_test::tcp::acceptor mute(io, relay_test::tcp::endpoint(relay_test::asio::ip::make_address("127.0.0.1"), 0));
    std::uint16_t port = proxy->port;
    if (u.what == Untrusted::silent) port = mute.local_endpoint().port();
    if (u.what == Untrusted::no_tls) port = relay.port;

    const auto start = Clock::now();
    Process p({zorvane(), "--headless", "--room", https_link(port)}, first_data.path, work / "u.out", work / "u.err", env);
    EXPECT_EQ(p.wait(25), 2);
    EXPECT_LT(seconds_since(start), u.what == Untrusted::silent ? 20.0 : 10.0);
    EXPECT_EQ(p.err(), "zorvane: cannot reach the relay at 127.0.0.1:" + std::to_string(port) + ": " + u.line + "\n");
}

// The first two cases expect the same words, since in both the player does not know the authority
// that signed the certificate.
INSTANTIATE_TEST_SUITE_P(
    Rooms, UntrustedRelays,
    ::testing::Values(
        Untrusted{"AnotherAuthoritysCertificates", Untrusted::another_authority,
                  "its certificate cannot be trusted: unable to get local issuer certificate (certificate verify failed)"},
        Untrusted{"TheSystemsOwnAuthorities", Untrusted::system_store,
                  "its certificate cannot be trusted: unable to get local issuer certificate (certificate verify failed)"},
        Untrusted{"ACertificateForAnotherName", Untrusted::another_name,
                  "its certificate is not for 127.0.0.1 (certificate verify failed)"},
        Untrusted{"AServerThatSaysNothing", Untrusted::silent, "it does not answer"},
        Untrusted{"APlainRelay", Untrusted::no_tls, "the TLS handshake failed (the other end closed the connection)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoomOptions, RoomGoesWithNeitherHostNorJoinAndTheDelayIsTheFirstPlayers) {
    Folder data{"rooms-options"};
    struct Case {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--room", "http://127.0.0.1:9/", "--host"}, "zorvane: --room does not go with --host or --join: the relay stands between the machines\n"},
        {{"--join", "127.0.0.1", "--room", "http://127.0.0.1:9/"}, "zorvane: --room does not go with --host or --join: the relay stands between the machines\n"},
        {{"--room", "http://127.0.0.1:9/?room=abc", "--delay", "5"}, "zorvane: --delay is the first player's to choose: it needs a link that names no room\n"},
        {{"--room", "ftp://x/"}, "zorvane: --room takes a link http[s]://HOST[:PORT]/ or http[s]://HOST[:PORT]/?room=NAME, not \"ftp://x/\"\n"},
        {{"--room", "http://127.0.0.1:9/?room=No%20Such"}, "zorvane: the link's room \"No%20Such\" is no room a relay makes\n"},
        {{"--room", "http://127.0.0.1:9/?watch=abc", "--delay", "5"}, "zorvane: --delay is the first player's to choose, not a spectator's\n"},
        {{"--room", "http://127.0.0.1:9/?watch=abc", "--anyone"},
         "zorvane: --anyone takes the relay's address, a link that names no room, not \"http://127.0.0.1:9/?watch=abc\"\n"},
        {{"--room", "http://127.0.0.1:9/?room=abc&watch=abc"},
         "zorvane: a link names a room to join or to watch, not both: \"http://127.0.0.1:9/?room=abc&watch=abc\"\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {zorvane(), "--headless"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Process p(argv, data.path, data.path / "out", data.path / "err");
        EXPECT_EQ(p.wait(10), 2) << c.line;
        EXPECT_EQ(p.err(), c.line);
    }
}

}  // namespace
