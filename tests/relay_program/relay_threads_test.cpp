// The relay on several threads: what a room's connections on different threads, or the bounds
// kept by several threads at once, could break. New connections go round the threads in turn, so
// a maker and a joiner that come one after the other arrive on different threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relay_harness.h"
#include "support/prometheus_text.h"

namespace {

using namespace relay_test;
using K = Received::Kind;

std::string room_of(const Received& r) {
    return r.kind == K::text && r.data.rfind("room ", 0) == 0 ? r.data.substr(5) : std::string();
}

// Reads binary messages until `bytes` have come (the relay may join messages that wait one
// behind another), or anything else comes.
std::string read_stream(Client& c, std::size_t bytes) {
    std::string got;
    while (got.size() < bytes) {
        const Received r = c.read();
        if (r.kind != K::binary) return got + " then " + describe(r);
        got += r.data;
    }
    return got;
}

// A masked client frame, as a browser sends one.
std::string client_frame(const std::string& payload) {
    std::string f = {static_cast<char>(0x82), static_cast<char>(0x80 | payload.size())};
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    f.append(mask, 4);
    for (std::size_t i = 0; i < payload.size(); ++i) f += static_cast<char>(payload[i] ^ mask[i % 4]);
    return f;
}

TEST(RelayThreads, RoomsWhosePlayersCameOnDifferentThreadsPlay) {
    Relay relay({"--threads", "4", "--metrics", "0"});
    ASSERT_NE(relay.port, 0);
    std::vector<std::unique_ptr<Client>> makers, joiners;
    for (int i = 0; i < 8; ++i) {
        makers.push_back(std::make_unique<Client>(relay.port, "/relay?new"));
        const std::string room = room_of(makers.back()->read());
        ASSERT_FALSE(room.empty()) << "room " << i;
        joiners.push_back(std::make_unique<Client>(relay.port, "/relay?room=" + room));
        ASSERT_EQ(describe(makers.back()->read()), "text \"paired 1\"") << "room " << i;
        ASSERT_EQ(describe(joiners.back()->read()), "text \"paired 2\"") << "room " << i;
    }
    for (std::size_t i = 0; i < makers.size(); ++i) {
        // Several rounds at once each way: what arrives is the same stream, in order.
        std::string there, back;
        for (int r = 0; r < 20; ++r) {
            const std::string a = "room " + std::to_string(i) + " round " + std::to_string(r) + ";";
            const std::string b = std::string(1 + r, static_cast<char>('a' + i));
            ASSERT_TRUE(makers[i]->send(a));
            ASSERT_TRUE(joiners[i]->send(b));
            there += a;
            back += b;
        }
        EXPECT_EQ(read_stream(*joiners[i], there.size()), there) << "room " << i;
        EXPECT_EQ(read_stream(*makers[i], back.size()), back) << "room " << i;
    }
    // One leaving is told to the other on whichever thread it came in.
    joiners[3]->drop();
    EXPECT_EQ(makers[3]->read().code, 4005);
    const support::PrometheusText t = support::parse_prometheus(fetch(relay.metrics_port, "/metrics").body());
    EXPECT_EQ(t.value("zorvane_relay_rooms_made_total"), 8);
    EXPECT_EQ(t.value("zorvane_relay_closes_total{code=\"4005\"}"), 1);
}

// What a joiner sent straight after its request head, before the handshake's answer, moves
// with it to its room's thread.
TEST(RelayThreads, AJoinersBytesAfterItsHeadGoWithItToItsRoom) {
    Relay relay({"--threads", "4"});
    ASSERT_NE(relay.port, 0);
    for (int i = 0; i < 4; ++i) {
        Client maker(relay.port, "/relay?new");
        const std::string room = room_of(maker.read());
        ASSERT_FALSE(room.empty());
        asio::io_context io;
        tcp::socket joiner(io);
        joiner.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), relay.port));
        const std::string head = "GET /relay?room=" + room +
                                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        asio::write(joiner, asio::buffer(head + client_frame("early round")));
        ASSERT_EQ(describe(maker.read()), "text \"paired 1\"") << "room " << i;
        EXPECT_EQ(describe(maker.read()), "binary of 11 bytes") << "room " << i;
    }
}

// Strangers are paired in turn whichever threads they came in on, and one who left is nobody's
// stranger: the next waits, on its own thread or the one it is sent to.
TEST(RelayThreads, StrangersOnDifferentThreadsArePairedInTurn) {
    Relay relay({"--threads", "4"});
    ASSERT_NE(relay.port, 0);
    std::vector<std::unique_ptr<Client>> strangers;
    for (int i = 0; i < 8; ++i) {
        strangers.push_back(std::make_unique<Client>(relay.port, "/relay?any"));
        Client& c = *strangers.back();
        if (i % 2 == 0) {
            ASSERT_EQ(describe(c.read()), "text \"waiting\"") << "stranger " << i;
            continue;
        }
        Client& waiting = *strangers[strangers.size() - 2];
        ASSERT_EQ(describe(c.read()), "text \"paired 2\"") << "stranger " << i;
        ASSERT_EQ(describe(waiting.read()), "text \"paired 1\"") << "stranger " << i - 1;
        ASSERT_TRUE(waiting.send("from " + std::to_string(i - 1)));
        EXPECT_EQ(c.read().data, "from " + std::to_string(i - 1));
    }
    for (int round = 0; round < 3; ++round) {
        Client gone(relay.port, "/relay?any");
        ASSERT_EQ(describe(gone.read()), "text \"waiting\"");
        gone.drop();
        // The relay sees it go in its own time: a newcomer meanwhile may still be paired with
        // it and then told it left, and tries again.
        std::unique_ptr<Client> next;
        Received first;
        for (int i = 0; i < 50; ++i) {
            next = std::make_unique<Client>(relay.port, "/relay?any");
            first = next->read();
            if (describe(first) == "text \"waiting\"") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(describe(first), "text \"waiting\"") << "round " << round;
        Client after(relay.port, "/relay?any");
        EXPECT_EQ(describe(after.read()), "text \"paired 2\"") << "round " << round;
        EXPECT_EQ(describe(next->read()), "text \"paired 1\"") << "round " << round;
    }
}

// Four threads keep one count: an address's loose connections, and its rooms, and the rooms in
// all, are bounded however their connections spread over the threads.
TEST(RelayThreads, TheBoundsHoldAcrossThreads) {
    Relay relay({"--threads", "4", "--metrics", "0", "--max-loose-per-address", "3", "--max-rooms-per-address", "2",
                 "--max-rooms", "5", "--bound", "first-byte=60"});
    ASSERT_NE(relay.port, 0);
    asio::io_context io;
    std::vector<std::unique_ptr<tcp::socket>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<tcp::socket>(io));
        held.back()->open(tcp::v4());
        held.back()->bind(tcp::endpoint(asio::ip::make_address("127.0.8.1"), 0));
        held.back()->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), relay.port));
    }
    // The relay may take the held three after the fourth has been tried: wait until it counts them.
    const auto count = [&](const std::string& series) {
        return support::parse_prometheus(fetch(relay.metrics_port, "/metrics").body()).value(series).value_or(-1);
    };
    for (int i = 0; i < 100 && count("zorvane_relay_connections{state=\"loose\"}") < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(count("zorvane_relay_connections{state=\"loose\"}"), 3);
    // Whichever thread it would have gone to, the fourth is turned away.
    EXPECT_EQ(fetch(relay.port, "/", http::verb::get, {}, "127.0.8.1").result_int(), 0u);
    EXPECT_EQ(count("zorvane_relay_refused_total{reason=\"address_full\"}"), 1);
    EXPECT_EQ(fetch(relay.port, "/", http::verb::get, {}, "127.0.8.2").result_int(), 200u) << "another address";

    // Rooms: two from one address, then five in all, each maker on the next thread.
    std::vector<std::unique_ptr<Client>> makers;
    const std::pair<const char*, std::string> asks[] = {
        {"127.0.9.1", "room"}, {"127.0.9.1", "room"}, {"127.0.9.1", "closed 4003"}, {"127.0.9.2", "room"},
        {"127.0.9.3", "room"}, {"127.0.9.3", "room"}, {"127.0.9.4", "closed 4004"},
    };
    for (const auto& [from, expected] : asks) {
        makers.push_back(std::make_unique<Client>(relay.port, "/relay?new", from));
        const Received r = makers.back()->read();
        const std::string got = room_of(r).empty() ? describe(r).substr(0, 11) : "room";
        EXPECT_EQ(got, expected) << from;
    }
    EXPECT_EQ(count("zorvane_relay_rooms{state=\"waiting\"}"), 5);
    makers.clear();
    // Their places come back on every thread: five rooms again.
    for (int i = 0; i < 100 && count("zorvane_relay_rooms{state=\"waiting\"}") > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int i = 0; i < 5; ++i) {
        Client again(relay.port, "/relay?new", "127.0.10." + std::to_string(i + 1));
        EXPECT_FALSE(room_of(again.read()).empty()) << "room " << i << " once the others were gone";
    }
}

}  // namespace
