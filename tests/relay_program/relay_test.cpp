// The relay program on 127.0.0.1: its site, its rooms, its faults and bounds, seen by clients.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include <fstream>
#include <random>

#include "relay_harness.h"

namespace {

using namespace relay_test;
using K = Received::Kind;

// The name in "room NAME", or the empty string.
std::string room_of(const Received& r) {
    return r.kind == K::text && r.data.rfind("room ", 0) == 0 ? r.data.substr(5) : std::string();
}

void expect_closed(Client& c, std::uint16_t code, const std::string& reason, const std::string& what,
                   double seconds = 5) {
    const Received r = c.read(seconds);
    EXPECT_EQ(r.kind, K::closed) << what << ": " << describe(r);
    EXPECT_EQ(r.code, code) << what << ": " << describe(r);
    EXPECT_EQ(r.reason, reason) << what;
}

// Two clients in a room of their own, paired.
struct Pair {
    explicit Pair(Relay& relay) : first(relay.port, "/relay?new") {
        EXPECT_TRUE(first.opened);
        room = room_of(first.read());
        EXPECT_FALSE(room.empty());
        second.emplace(relay.port, "/relay?room=" + room);
        EXPECT_TRUE(second->opened);
        EXPECT_EQ(describe(first.read()), "text \"paired 1\"");
        EXPECT_EQ(describe(second->read()), "text \"paired 2\"");
    }
    Client first;
    std::optional<Client> second;
    std::string room;
};

TEST(Relay, ServesTheSiteAndNothingElse) {
    Relay relay;
    struct Case {
        const char* target;
        unsigned status;
        const char* type;
    } cases[] = {
        {"/", 200, "text/html; charset=utf-8"},
        {"/?room=abcdefghijkm", 200, "text/html; charset=utf-8"},
        {"/index.html", 200, "text/html; charset=utf-8"},
        {"/page.js", 200, "text/javascript; charset=utf-8"},
        {"/page.css", 200, "text/css; charset=utf-8"},
        {"/zorvane.wasm", 200, "application/wasm"},
        {"/zorvane.data", 200, "application/octet-stream"},
        {"/sub/inner.txt", 200, "text/plain; charset=utf-8"},
        {"/sub", 404, nullptr},
        {"/sub/", 404, nullptr},
        {"/missing.js", 404, nullptr},
        {"/../secret.txt", 404, nullptr},
        {"/sub/../../secret.txt", 404, nullptr},
        {"/%2e%2e/secret.txt", 404, nullptr},
        {"/escape.txt", 404, nullptr},
        {"/etc/passwd", 404, nullptr},
        {"/relay", 404, nullptr},
    };
    for (const Case& c : cases) {
        const auto res = fetch(relay.port, c.target);
        EXPECT_EQ(res.result_int(), c.status) << c.target;
        if (c.type) {
            EXPECT_EQ(res[http::field::content_type], c.type) << c.target;
        }
        EXPECT_EQ(res.body().find("secret"), std::string::npos) << c.target;
    }
    EXPECT_EQ(fetch(relay.port, "/zorvane.data").body(), std::string(3000, '\x5a'));
    const auto head = fetch(relay.port, "/zorvane.data", http::verb::head);
    EXPECT_EQ(head.result_int(), 200u);
    EXPECT_EQ(head[http::field::content_length], "3000");
    EXPECT_EQ(fetch(relay.port, "/", http::verb::post).result_int(), 405u);
    EXPECT_EQ(fetch(relay.port, "/", http::verb::delete_).result_int(), 405u);
    // Only /relay upgrades.
    EXPECT_FALSE(Client(relay.port, "/?new").opened);
    EXPECT_FALSE(Client(relay.port, "/index.html").opened);
    EXPECT_EQ(relay.process().wait(0), support::Process::still_running);
}

TEST(Relay, PairsTwoAndPassesTheirBytesBothWaysUnchanged) {
    Relay relay;
    Pair p(relay);
    std::mt19937 random(7);
    for (std::size_t size : {std::size_t{1}, std::size_t{36}, std::size_t{1000}, std::size_t{65536}, std::size_t{0}}) {
        std::string a(size, '\0'), b(size, '\0');
        for (char& c : a) c = static_cast<char>(random());
        for (char& c : b) c = static_cast<char>(random());
        ASSERT_TRUE(p.first.send(a));
        ASSERT_TRUE(p.second->send(b));
        const Received at_second = p.second->read();
        const Received at_first = p.first.read();
        ASSERT_EQ(at_second.kind, K::binary) << describe(at_second);
        ASSERT_EQ(at_first.kind, K::binary) << describe(at_first);
        EXPECT_EQ(at_second.data, a) << size;
        EXPECT_EQ(at_first.data, b) << size;
    }
    // Many in a row arrive whole and in order, as one byte stream: messages that wait one behind
    // another may come joined, never split nor reordered.
    std::string sent;
    for (int i = 0; i < 200; ++i) {
        sent += "round " + std::to_string(i) + ";";
        ASSERT_TRUE(p.first.send("round " + std::to_string(i) + ";"));
    }
    std::string got;
    while (got.size() < sent.size()) {
        const Received r = p.second->read();
        ASSERT_EQ(r.kind, K::binary) << describe(r) << " after " << got.size() << " bytes";
        got += r.data;
    }
    EXPECT_EQ(got, sent);
}

TEST(Relay, RefusesAThirdJoinerAnUnknownRoomAndAnUnclearAsk) {
    Relay relay;
    Pair p(relay);
    Client third(relay.port, "/relay?room=" + p.room);
    ASSERT_TRUE(third.opened);
    expect_closed(third, 4002, "the room is full", "a third joiner");
    Client unknown(relay.port, "/relay?room=nosuchroom");
    expect_closed(unknown, 4001, "no such room (it may have closed)", "an unknown room");
    Client unclear(relay.port, "/relay");
    expect_closed(unclear, 4008, "protocol error", "no ask");
    // The pair plays on.
    ASSERT_TRUE(p.first.send("still"));
    EXPECT_EQ(p.second->read().data, "still");
}

TEST(Relay, GarbageAndOversizedMessagesAreClosedWithTheirReasons) {
    Relay relay;
    {
        Pair p(relay);
        ASSERT_TRUE(p.first.send("hello", true));
        expect_closed(p.first, 4008, "protocol error", "text after pairing");
        expect_closed(*p.second, 4005, "the other player left", "the other of a text");
    }
    {
        Pair p(relay);
        p.second->send(std::string(64 * 1024 + 1025, 'x'));
        expect_closed(*p.second, 4007, "message too large", "oversized");
        expect_closed(p.first, 4005, "the other player left", "the other of an oversized one");
    }
    {
        Client waiting(relay.port, "/relay?new");
        ASSERT_FALSE(room_of(waiting.read()).empty());
        waiting.send("early");
        expect_closed(waiting, 4008, "protocol error", "binary before pairing");
    }
    // Bytes that are no HTTP at all, and a frame header claiming an enormous message: the relay
    // closes them and goes on.
    for (const std::string& garbage : {std::string("\x16\x03\x01\x02\x00 not http\r\n\r\n", 18),
                                       std::string(20000, 'G')}) {
        asio::io_context io;
        tcp::socket s(io);
        s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), relay.port));
        error_code ec;
        asio::write(s, asio::buffer(garbage), ec);
    }
    {
        // A masked binary frame announcing 2^62 bytes: it is cut off once past the bound, not
        // waited for.
        Pair p(relay);
        std::string frame = {'\x82', '\xff', '\x40', 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
        frame += std::string(70000, 'z');
        p.first.raw(frame);
        const auto t = Clock::now();
        expect_closed(*p.second, 4005, "the other player left", "the other of an enormous frame");
        EXPECT_LT(seconds_since(t), 3.0);
        // Its own close reply is lost in the frame it is still inside, so the relay gives up on
        // the closing handshake after its deadline.
        expect_closed(p.first, 4007, "message too large", "an enormous frame", 8);
        EXPECT_EQ(relay.process().wait(0), support::Process::still_running) << relay.process().err();
    }
    EXPECT_EQ(relay.process().wait(0), support::Process::still_running) << relay.process().err();
    EXPECT_EQ(fetch(relay.port, "/").result_int(), 200u);
}

TEST(Relay, OneGoneIsToldToTheOtherWithinFiveSeconds) {
    Relay relay;
    {
        Pair p(relay);
        const auto t = Clock::now();
        p.second->drop();
        expect_closed(p.first, 4005, "the other player left", "a closed socket", 2);
        EXPECT_LT(seconds_since(t), 3.0) << "a closed socket is seen at once";
    }
    {
        // What the leaver sent just before it went reaches the other first: its last rounds and
        // its word on why it stopped, which the other would otherwise never see.
        Pair p(relay);
        for (int i = 0; i < 16; ++i) ASSERT_TRUE(p.second->send("last " + std::to_string(i) + std::string(60000, '.')));
        p.second->drop();
        for (int i = 0; i < 16; ++i) {
            const Received r = p.first.read();
            ASSERT_EQ(r.kind, K::binary) << "message " << i << ": " << describe(r);
            ASSERT_EQ(r.data.substr(0, r.data.find('.')), "last " + std::to_string(i));
        }
        expect_closed(p.first, 4005, "the other player left", "after the leaver's last messages", 2);
    }
    {
        // One that stops answering (its machine hangs, its network goes): it never reads again,
        // so the relay's pings go unanswered.
        Pair p(relay);
        const auto t = Clock::now();
        expect_closed(*p.second, 4005, "the other player left", "a silent one", 20);
        EXPECT_LT(seconds_since(t), 15.0) << "its 5 s, with room for a busy machine";
    }
}

// The first of what `c` receives that is not a binary message.
Received after_the_messages(Client& c, double seconds) {
    Received r;
    for (int i = 0; i < 10000 && (r = c.read(seconds)).kind == K::binary; ++i) {}
    return r;
}

// A reader that takes nothing cannot make the relay hold what it is sent: past the send queue's
// bound it is dropped, and told so. It speaks all along, so its silence is never the reason.
TEST(Relay, AReaderThatTakesNothingIsDropped) {
    Relay relay;
    Pair p(relay);
    const auto t = Clock::now();
    const std::string block(64 * 1024, 'q');
    int sent = 0;
    while (sent < 2000 && seconds_since(t) < 30 && p.first.send(block))
        if (++sent % 4 == 0) p.second->send("still here");
    // The sender is told after what the reader said meanwhile; the reader, once it reads, after
    // what reached it before its queue filled.
    const Received told = after_the_messages(p.first, 10);
    EXPECT_EQ(describe(told), describe(Received{K::closed, "", 4005, "the other player left", ""})) << sent << " sent";
    const Received dropped = after_the_messages(*p.second, 10);
    EXPECT_EQ(describe(dropped), describe(Received{K::closed, "", 4009, "the connection could not keep up", ""}))
        << sent << " sent";
    EXPECT_EQ(relay.process().wait(0), support::Process::still_running) << relay.process().err();
}

TEST(Relay, KilledBothPlayersSeeTheEndAtOnce) {
    Relay relay;
    Pair p(relay);
    relay.process().signal(SIGKILL);
    const auto t = Clock::now();
    const Received a = p.first.read(5), b = p.second->read(5);
    EXPECT_TRUE(a.kind == K::failed || a.kind == K::closed) << describe(a);
    EXPECT_TRUE(b.kind == K::failed || b.kind == K::closed) << describe(b);
    EXPECT_LT(seconds_since(t), 3.0);
}

TEST(Relay, AnIdleRoomIsClosed) {
    Relay relay({"--idle", "1"});
    Pair p(relay);
    const auto t = Clock::now();
    // The relay's pings are answered while the clients read: only messages count as activity.
    expect_closed(p.first, 4006, "the room was idle too long", "paired", 10);
    expect_closed(*p.second, 4006, "the room was idle too long", "paired", 10);
    EXPECT_LT(seconds_since(t), 10.0);
    Client waiting(relay.port, "/relay?new");
    ASSERT_FALSE(room_of(waiting.read()).empty());
    expect_closed(waiting, 4006, "the room was idle too long", "waiting", 4);
}

TEST(Relay, RoomsAreBoundedPerAddressAndInAll) {
    {
        Relay relay({"--max-rooms-per-address", "2"}, "per-address");
        Client a(relay.port, "/relay?new"), b(relay.port, "/relay?new"), c(relay.port, "/relay?new");
        EXPECT_FALSE(room_of(a.read()).empty());
        EXPECT_FALSE(room_of(b.read()).empty());
        expect_closed(c, 4003, "too many rooms from your address", "a third from one address");
        a.drop();
        // Its place comes back once the relay has seen it go.
        std::string room;
        for (int i = 0; i < 50 && room.empty(); ++i) {
            Client d(relay.port, "/relay?new");
            room = room_of(d.read());
        }
        EXPECT_FALSE(room.empty());
    }
    {
        // Behind a proxy the address is the one the proxy says.
        Relay relay({"--max-rooms-per-address", "1", "--max-rooms", "2", "--behind-proxy"}, "in-all");
        Client a(relay.port, "/relay?new");
        EXPECT_FALSE(room_of(a.read()).empty());
        Client b(relay.port, "/relay?new");
        expect_closed(b, 4003, "too many rooms from your address", "behind a proxy, no header");
    }
    {
        Relay relay({"--max-rooms", "2"}, "full");
        Client a(relay.port, "/relay?new"), b(relay.port, "/relay?new"), c(relay.port, "/relay?new");
        EXPECT_FALSE(room_of(a.read()).empty());
        EXPECT_FALSE(room_of(b.read()).empty());
        expect_closed(c, 4004, "the relay is full", "a third room of two");
    }
}

TEST(Relay, ShardLabelsBeginTheNames) {
    Relay relay({"--shard", "eu2"});
    Client a(relay.port, "/relay?new");
    EXPECT_EQ(room_of(a.read()).substr(0, 4), "eu2-");
}

TEST(Relay, ASlowRequestHeadIsCutOff) {
    Relay relay;
    asio::io_context io;
    tcp::socket s(io);
    s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), relay.port));
    asio::write(s, asio::buffer(std::string("GET / HTTP/1.1\r\nHost: x\r\n")));
    const auto t = Clock::now();
    // Never ends its head: the relay ends the connection by its request deadline.
    char byte;
    s.non_blocking(false);
    timeval limit{40, 0};
    ::setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const ssize_t n = ::recv(s.native_handle(), &byte, 1, 0);
    EXPECT_EQ(n, 0) << "the relay closed it";
    EXPECT_LT(seconds_since(t), 30.0);
}

TEST(Relay, OptionsFaultsAreOneLineAndStatusTwo) {
    support::Folder here("relay-options", false);
    std::ofstream(here.path / "a-file") << "not a folder\n";
    const std::string file = (here.path / "a-file").string();
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--port", "x", "--site", "."}, "zorvane-relay: --port takes a number from 0 to 65535, not \"x\"\n"},
        {{"--site", file}, "zorvane-relay: --site \"" + file + "\": no such folder\n"},
        {{"--site", ".", "--bind", "nowhere"}, "zorvane-relay: --bind takes an IP address, not \"nowhere\"\n"},
        {{}, "zorvane-relay: --site DIR is needed: the browser build's site folder (see --help)\n"},
        {{"--site", ".", "--threads", "0"}, "zorvane-relay: --threads takes a number from 1 to 256, not \"0\"\n"},
        {{"--site", ".", "--threads", "257"}, "zorvane-relay: --threads takes a number from 1 to 256, not \"257\"\n"},
    };
    for (const auto& [args, message] : cases) {
        std::vector<std::string> argv = {ZRV_RUN_DIR "/zorvane-relay"};
        argv.insert(argv.end(), args.begin(), args.end());
        support::Process p(argv, here.path, here.path / "out", here.path / "err");
        EXPECT_EQ(p.wait(10), 2) << message;
        EXPECT_EQ(p.err(), message);
    }
    support::Process v({ZRV_RUN_DIR "/zorvane-relay", "--version"}, here.path, here.path / "out", here.path / "err");
    EXPECT_EQ(v.wait(10), 0);
    EXPECT_EQ(here.read("out"), "zorvane-relay " ZRV_VERSION "\n");
    support::Process h({ZRV_RUN_DIR "/zorvane-relay", "--help"}, here.path, here.path / "out", here.path / "err");
    EXPECT_EQ(h.wait(10), 0);
    EXPECT_EQ(here.read("out").rfind("usage: zorvane-relay --site DIR", 0), 0u) << here.read("out");
    // Another program holds the port: it says so and stops.
    Relay first;
    support::Process busy({ZRV_RUN_DIR "/zorvane-relay", "--site", ".", "--bind", "127.0.0.1", "--port",
                           std::to_string(first.port)},
                          here.path, here.path / "out", here.path / "err");
    EXPECT_EQ(busy.wait(10), 1);
    EXPECT_EQ(busy.err(), "zorvane-relay: cannot listen on 127.0.0.1 port " + std::to_string(first.port) +
                              ": Address already in use\n");
}

}  // namespace
