// Three relays behind HAProxy with the shipped configuration, on 127.0.0.1: whole matches of two
// headless games through the proxy, one on each relay; one relay killed in the middle ends only
// its own room; where each kind of request goes; and that the relays, trusting the proxy, count
// each player by its own address and take the page's origin as their own.
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <regex>
#include <set>

#include "cluster/relays_behind_a_proxy.h"
#include "support/folder.h"
#include "support/process.h"
#include "support/run_folder.h"

namespace {

using cluster_test::label_of;
using cluster_test::RelaysBehindAProxy;
using relay_test::Client;
using relay_test::Clock;
using relay_test::Received;
using support::Folder;
using support::Process;

#define SKIP_WITHOUT_HAPROXY()                                                                   \
    if (cluster_test::haproxy_program().empty())                                                 \
    GTEST_SKIP() << "haproxy is not installed (scripts/setup.sh installs it): the relays behind " \
                    "a proxy are not tested"

// Two games in one room through the proxy: the first makes it, the second joins by its link.
struct Match {
    Folder work, first_data, second_data;
    std::unique_ptr<Process> first, second;
    std::string link;

    // `until` ends both machines at that copy, status 0; without it the match goes on. `n` tells
    // its folders apart from another match's.
    Match(const std::string& relay, const std::string& until, int n)
        : work("cluster-match-" + std::to_string(n), false), first_data("cluster-first-" + std::to_string(n)),
          second_data("cluster-second-" + std::to_string(n)) {
        // The first starts the match, the second turns its ship one way and back.
        work.write("first.txt", "@6 down Space\n@7 up Space\n");
        work.write("second.txt", "#10 down A\n#30 up A\n#50 down D\n#60 up D\n");
        std::vector<std::string> ends;
        if (!until.empty()) ends = {"--until", until};
        std::vector<std::string> a = {support::zorvane(), "--headless", "--room", relay, "--input", (work / "first.txt").string(),
                                      "--screen-out", (work / "first.png").string()};
        a.insert(a.end(), ends.begin(), ends.end());
        first = std::make_unique<Process>(a, first_data.path, work / "first.out", work / "first.err");
        const std::string said = first->err_once("the link to share", 20);
        std::smatch found;
        if (!std::regex_search(said, found, std::regex("http://127\\.0\\.0\\.1:[0-9]+/\\?room=[a-z0-9-]+"))) {
            ADD_FAILURE() << "no link to share: " << said;
            return;
        }
        link = found.str();
        std::vector<std::string> b = {support::zorvane(), "--headless", "--room", link, "--input", (work / "second.txt").string(),
                                      "--screen-out", (work / "second.png").string()};
        b.insert(b.end(), ends.begin(), ends.end());
        second = std::make_unique<Process>(b, second_data.path, work / "second.out", work / "second.err");
        const std::string joined = second->err_once("this machine plays player 2", 20);
        EXPECT_NE(joined.find("this machine plays player 2"), std::string::npos) << joined;
    }
    bool running() { return first && second && first->running() && second->running(); }
    std::string screen(const char* who) const { return support::read_file(work / (std::string(who) + ".png")); }
};

std::string room_said(Client& c) {
    const Received r = c.read(10);
    return r.kind == Received::Kind::text && r.data.rfind("room ", 0) == 0 ? r.data.substr(5) : relay_test::describe(r);
}

TEST(ProxiedRelays, EachRelayHoldsItsRoomAndOneKilledEndsOnlyItsOwn) {
    SKIP_WITHOUT_HAPROXY();
    RelaysBehindAProxy cluster;
    ASSERT_NE(cluster.port, 0);

    // New rooms go to the relay with the fewest players: one after another, one on each. The
    // first match goes on until its relay is killed; the other two end by themselves, long after.
    std::vector<std::unique_ptr<Match>> matches;
    for (const char* until : {"", "#40000", "#40000"}) {
        matches.push_back(std::make_unique<Match>(cluster.link(), until, static_cast<int>(matches.size())));
        ASSERT_FALSE(matches.back()->link.empty());
    }
    std::set<std::string> labels;
    for (const auto& m : matches) labels.insert(label_of(m->link));
    EXPECT_EQ(labels, (std::set<std::string>{"r1", "r2", "r3"}));
    for (const char* label : RelaysBehindAProxy::labels)
        EXPECT_EQ(cluster.metric(label, "zorvane_relay_rooms{state=\"paired\"}"), 1.0) << label;

    const std::string gone = label_of(matches[0]->link);
    cluster.relay(gone).process().signal(SIGKILL);
    const auto killed = Clock::now();
    for (std::size_t i = 1; i < matches.size(); ++i)
        ASSERT_TRUE(matches[i]->running()) << "the match on " << label_of(matches[i]->link) << " ended before the kill";

    for (Process* p : {matches[0]->first.get(), matches[0]->second.get()}) {
        EXPECT_EQ(p->wait(20), 2) << p->err();
        EXPECT_NE(p->err().find("the connection to the relay was lost"), std::string::npos) << p->err();
    }
    // New rooms go to the two relays left at once, whether or not the health checks have seen
    // the third go yet: one refused by it is tried on another.
    std::set<std::string> after;
    std::vector<std::unique_ptr<Client>> waiting;
    for (int i = 0; i < 4; ++i) {
        waiting.push_back(std::make_unique<Client>(cluster.port, "/relay?new"));
        ASSERT_TRUE(waiting.back()->opened);
        const std::string room = room_said(*waiting.back());
        ASSERT_NE(label_of(room), gone) << room;
        after.insert(label_of(room));
    }
    labels.erase(gone);
    EXPECT_EQ(after, labels);

    for (std::size_t i = 1; i < matches.size(); ++i) {
        Match& m = *matches[i];
        EXPECT_EQ(m.first->wait(300), 0) << m.first->err();
        std::cout << "the match on " << label_of(m.link) << " went on for " << relay_test::seconds_since(killed)
                  << " s after the kill\n";
        EXPECT_EQ(m.second->wait(20), 0) << m.second->err();
        EXPECT_FALSE(m.screen("first").empty());
        EXPECT_TRUE(m.screen("first") == m.screen("second")) << "the two machines on " << label_of(m.link) << " differ";
    }

    // The gone relay's room is now no room, in a relay's own words.
    ASSERT_TRUE(cluster.wait_until_down(gone)) << cluster.log();
    Client late(cluster.port, "/relay?room=" + matches[0]->link.substr(matches[0]->link.find("room=") + 5));
    ASSERT_TRUE(late.opened);
    const Received r = late.read(10);
    EXPECT_EQ(r.code, 4001) << relay_test::describe(r);
    EXPECT_EQ(r.reason, "no such room (it may have closed)");
}

// Where each request goes: by the label wherever a room's name appears; strangers to the first
// healthy relay; the rest to any. Plain GETs are enough: the route depends on the target alone.
TEST(ProxiedRelays, RouteByTheLabelWhereverARoomIsNamed) {
    SKIP_WITHOUT_HAPROXY();
    RelaysBehindAProxy cluster;
    ASSERT_NE(cluster.port, 0);
    struct Case {
        std::string target;
        std::string served;  // backend/relay; a backend alone for any of its relays
    };
    auto check = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const std::size_t mark = cluster.log().size();
            EXPECT_NE(relay_test::fetch(cluster.port, c.target).result_int(), 0u) << c.target;
            const std::string served = cluster.served(c.target, mark);
            if (c.served.find('/') == std::string::npos)
                EXPECT_EQ(served.substr(0, served.find('/')), c.served) << c.target;
            else
                EXPECT_EQ(served, c.served) << c.target;
        }
    };
    check({{"/relay?room=r2-abcdefghijkm", "shard_r2/r2"},
           {"/?room=r3-abcdefghijkm", "shard_r3/r3"},
           {"/relay?watch=r1-abcdefghijkm", "shard_r1/r1"},
           {"/?watch=r2-abcdefghijkm", "shard_r2/r2"},
           {"/relay?any", "relays_first/r1"},
           {"/relay?room=zz-abcdefghijkm", "relays"},
           {"/relay?room=r2", "relays"},
           {"/relay?room=R2-abcdefghijkm", "relays"},
           {"/relay?new", "relays"},
           {"/healthz", "relays"},
           {"/", "relays"}});
    EXPECT_EQ(relay_test::fetch(cluster.port, "/healthz").body(), "ok");
    EXPECT_NE(relay_test::fetch(cluster.port, "/index.html").body().find("<title>Zorvane</title>"), std::string::npos);

    cluster.relay("r1").process().signal(SIGKILL);
    ASSERT_TRUE(cluster.wait_until_down("r1")) << cluster.log();
    // The next in the fixed order takes the strangers; a gone relay's names reach a living one,
    // which says the room is not there.
    check({{"/relay?any", "relays_first/r2"}, {"/relay?room=r1-abcdefghijkn", "shard_r1/r2"}});
}

// Relays that trust the proxy count the player the proxy names, not the proxy: each of three
// addresses on the loopback interface has its own bound of one room a relay. A header a player
// writes itself does not make it another.
TEST(ProxiedRelays, CountEachPlayerByItsOwnAddressAndTakeThePagesOrigin) {
    SKIP_WITHOUT_HAPROXY();
    RelaysBehindAProxy cluster({"--max-rooms-per-address", "1"});
    ASSERT_NE(cluster.port, 0);
    const std::string own_origin = "http://127.0.0.1:" + std::to_string(cluster.port);
    struct Case {
        const char* from;
        std::vector<std::pair<std::string, std::string>> headers;
        enum { room, too_many, refused } then;
    };
    const std::vector<Case> cases = {
        {"127.0.0.2", {}, Case::room},  // one on each relay
        {"127.0.0.2", {}, Case::room},
        {"127.0.0.2", {}, Case::room},
        {"127.0.0.2", {}, Case::too_many},
        {"127.0.0.2", {{"X-Forwarded-For", "127.0.0.9"}}, Case::too_many},
        {"127.0.0.3", {{"X-Forwarded-For", "127.0.0.2"}}, Case::room},
        {"127.0.0.4", {{"Origin", own_origin}}, Case::room},
        {"127.0.0.5", {{"Origin", "http://elsewhere.example"}}, Case::refused},
    };
    std::vector<std::unique_ptr<Client>> open;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        open.push_back(std::make_unique<Client>(cluster.port, "/relay?new", c.from, c.headers));
        Client& client = *open.back();
        if (c.then == Case::refused) {
            EXPECT_FALSE(client.opened) << "case " << i;
            EXPECT_EQ(client.response_.result_int(), 403u) << "case " << i;
            continue;
        }
        ASSERT_TRUE(client.opened) << "case " << i;
        const Received r = client.read(10);
        if (c.then == Case::room) {
            EXPECT_EQ(r.kind, Received::Kind::text) << "case " << i << ": " << relay_test::describe(r);
            EXPECT_EQ(r.data.rfind("room r", 0), 0u) << "case " << i << ": " << relay_test::describe(r);
        } else {
            EXPECT_EQ(r.code, 4003) << "case " << i << ": " << relay_test::describe(r);
            EXPECT_EQ(r.reason, "too many rooms from your address");
        }
    }
}

}  // namespace
