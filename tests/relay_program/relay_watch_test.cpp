// Spectators of the relay program's rooms, seen by clients on 127.0.0.1: what they are sent, what
// they may not send, and the bounds that keep them from costing the players or the relay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "relay_harness.h"
#include "support/prometheus_text.h"

namespace {

using namespace relay_test;
using K = Received::Kind;

support::PrometheusText scrape(const Relay& relay) {
    const auto res = fetch(relay.metrics_port, "/metrics");
    EXPECT_EQ(res.result_int(), 200u);
    return support::parse_prometheus(res.body());
}

// Two clients paired in a room of their own.
struct Players {
    explicit Players(Relay& relay) : first(relay.port, "/relay?new") {
        const Received made = first.read();
        room = made.kind == K::text && made.data.rfind("room ", 0) == 0 ? made.data.substr(5) : "";
        EXPECT_FALSE(room.empty()) << describe(made);
        second = std::make_unique<Client>(relay.port, "/relay?room=" + room);
        EXPECT_EQ(describe(first.read()), "text \"paired 1\"");
        EXPECT_EQ(describe(second->read()), "text \"paired 2\"");
    }
    // A message from one to the other, passed as it was.
    void passes(Client& from, Client& to, const std::string& bytes) {
        ASSERT_TRUE(from.send(bytes));
        Received r = to.read();
        while (r.kind == K::text && r.data.rfind("watching ", 0) == 0) r = to.read();
        EXPECT_EQ(describe(r), describe(Received{K::binary, bytes, 0, "", ""}));
        EXPECT_EQ(r.data, bytes);
    }
    Client first;
    std::unique_ptr<Client> second;
    std::string room;
};

std::string record(int player, const std::string& bytes) {
    std::string r(1, static_cast<char>(player));
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<char>((bytes.size() >> (8 * i)) & 0xFF));
    return r + bytes;
}

// The binary bytes a spectator is sent until `want` of them have come (or something else comes).
std::string stream_of(Client& c, std::size_t want, std::vector<std::string>& words) {
    std::string got;
    for (int i = 0; i < 1000 && got.size() < want; ++i) {
        const Received r = c.read();
        if (r.kind == K::text) words.push_back(r.data);
        else if (r.kind == K::binary) got += r.data;
        else break;
    }
    return got;
}

TEST(RelayWatch, ASpectatorIsSentBothPlayersMessagesFromThePairingOnAndMaySendNothing) {
    Relay relay;
    Players p(relay);
    p.passes(p.first, *p.second, "first of player 1");
    p.passes(*p.second, p.first, "first of player 2");
    Client watcher(relay.port, "/relay?watch=" + p.room);
    ASSERT_TRUE(watcher.opened);
    EXPECT_EQ(describe(p.first.read()), "text \"watching 1\"") << "the players hear how many watch";
    EXPECT_EQ(describe(p.second->read()), "text \"watching 1\"");
    p.passes(p.first, *p.second, "after it came");
    const std::string expected =
        record(1, "first of player 1") + record(2, "first of player 2") + record(1, "after it came");
    std::vector<std::string> words;
    EXPECT_EQ(stream_of(watcher, expected.size(), words), expected);
    EXPECT_EQ(words, std::vector<std::string>{"watching 1"});
    // What it sends ends it, and only it.
    ASSERT_TRUE(watcher.send("a key"));
    std::vector<std::string> ignored;
    stream_of(watcher, 1u << 20, ignored);
    Received told;
    Client again(relay.port, "/relay?watch=" + p.room);
    ASSERT_TRUE(again.send("a key"));
    for (int i = 0; i < 10 && (told = again.read()).kind != K::closed; ++i) {
    }
    EXPECT_EQ(describe(told), describe(Received{K::closed, "", 4011, "a spectator sends nothing", ""}));
    p.passes(*p.second, p.first, "the players go on");
    // A room that is gone cannot be watched; its spectators hear the match is over.
    Client last(relay.port, "/relay?watch=" + p.room);
    ASSERT_TRUE(last.opened);
    p.first.drop();
    for (int i = 0; i < 100 && (told = last.read()).kind != K::closed; ++i) {
    }
    EXPECT_EQ(describe(told), describe(Received{K::closed, "", 4015, "the match is over", ""}));
    Client late(relay.port, "/relay?watch=" + p.room);
    EXPECT_EQ(describe(late.read()), describe(Received{K::closed, "", 4001, "no such room (it may have closed)", ""}));
}

// A spectator that never reads (and keeps its connection alive with pongs) is dropped once it is
// more than a player's send queue behind, and the players never notice.
TEST(RelayWatch, ASpectatorThatNeverReadsIsDroppedAndThePlayersPlayOn) {
    Relay relay({"--metrics", "0", "--watch-bytes", "1073741824"});
    Players p(relay);
    Client watcher(relay.port, "/relay?watch=" + p.room);
    ASSERT_TRUE(watcher.opened);
    EXPECT_EQ(describe(p.first.read()), "text \"watching 1\"");
    EXPECT_EQ(describe(p.second->read()), "text \"watching 1\"");
    const std::string block(64 * 1024, 'q');
    bool dropped = false;
    int sent = 0;
    const auto t = Clock::now();
    while (sent < 4000 && seconds_since(t) < 30 && !dropped) {
        ASSERT_TRUE(p.first.send(block)) << sent;
        Received r = p.second->read();
        // The players hear only that one fewer watches.
        if (r.kind == K::text && r.data == "watching 0") dropped = true, r = p.second->read();
        ASSERT_EQ(r.kind, K::binary) << describe(r);
        ++sent;
        watcher.raw(std::string("\x8a\x80\x01\x02\x03\x04", 6));
    }
    ASSERT_TRUE(dropped) << sent << " sent";
    EXPECT_GE(scrape(relay).value("zorvane_relay_closes_total{code=\"4009\"}").value_or(0), 1);
    p.passes(*p.second, p.first, "still here");
    p.passes(p.first, *p.second, "and here");
    EXPECT_EQ(scrape(relay).value("zorvane_relay_watchers").value_or(-1), 0);
}

// Many spectators at once: each room takes --max-watchers, the relay --max-watchers-in-all, the
// rest are told why; the players pass their messages as ever, and what is kept is counted.
TEST(RelayWatch, AFloodOfSpectatorsIsBoundedPerRoomAndInAll) {
    Relay relay({"--metrics", "0", "--max-watchers", "4", "--max-watchers-in-all", "6"});
    Players a(relay), b(relay);
    a.passes(a.first, *a.second, std::string(1000, 'k'));
    std::vector<std::unique_ptr<Client>> watchers;
    std::vector<std::string> told;
    for (int i = 0; i < 12; ++i) {
        watchers.push_back(std::make_unique<Client>(relay.port, "/relay?watch=" + (i < 6 ? a.room : b.room)));
        const Received r = watchers.back()->read();
        told.push_back(r.kind == K::closed ? std::to_string(r.code) + " " + r.reason : describe(r));
    }
    const std::vector<std::string> expected = {
        "binary of 1005 bytes", "binary of 1005 bytes", "binary of 1005 bytes", "binary of 1005 bytes",
        "4012 too many watch this room", "4012 too many watch this room",
        "text \"watching 1\"", "text \"watching 2\"", "4013 too many watch on this relay",
        "4013 too many watch on this relay", "4013 too many watch on this relay", "4013 too many watch on this relay"};
    EXPECT_EQ(told, expected);
    const support::PrometheusText m = scrape(relay);
    EXPECT_EQ(m.value("zorvane_relay_watchers").value_or(-1), 6);
    EXPECT_GE(m.value("zorvane_relay_kept_bytes").value_or(0), 1005);
    a.passes(*a.second, a.first, "the players go on");
    b.passes(b.first, *b.second, "here too");
}

}  // namespace
