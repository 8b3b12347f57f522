// The relay program against what one address, one network or one site could do to everyone
// else: the loose connections, the closing ones, its descriptors, its rooms, its proxies' word,
// other sites' pages. Each test stands a fresh honest client from another address beside it.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "relay_harness.h"
#include "support/prometheus_text.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZRV_WITH_ASAN
#endif
#endif

namespace {

using namespace relay_test;
using K = Received::Kind;

std::string room_of(const Received& r) {
    return r.kind == K::text && r.data.rfind("room ", 0) == 0 ? r.data.substr(5) : std::string();
}

// A TCP connection from `from` that says nothing.
std::unique_ptr<tcp::socket> idle(asio::io_context& io, const std::string& from, std::uint16_t port) {
    auto s = std::make_unique<tcp::socket>(io);
    error_code ec;
    s->open(tcp::v4(), ec);
    s->bind(tcp::endpoint(asio::ip::make_address(from), 0), ec);
    s->connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    EXPECT_FALSE(ec) << from << ": " << ec.message();
    return s;
}

// Seconds until the relay closes `s` (its read ends), up to `limit`; -1 if it is still open then.
double seconds_to_close(tcp::socket& s, double limit) {
    const auto t = Clock::now();
    timeval tv{0, 100'000};
    ::setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buffer[4096];
    while (seconds_since(t) < limit) {
        const ssize_t n = ::recv(s.native_handle(), buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return seconds_since(t);
    }
    return -1;
}

// What a fresh pair from `from` meets: "played" when it got a room and passed a message through
// it, or where it stopped.
std::string pair_plays(std::uint16_t port, const std::string& from) {
    Client first(port, "/relay?new", from);
    if (!first.opened) return "the maker's upgrade failed";
    const Received made = first.read();
    const std::string room = room_of(made);
    if (room.empty()) return "no room: " + describe(made);
    Client second(port, "/relay?room=" + room, from);
    if (!second.opened) return "the joiner's upgrade failed";
    const Received paired1 = first.read(), paired2 = second.read();
    if (describe(paired1) != "text \"paired 1\"" || describe(paired2) != "text \"paired 2\"")
        return "not paired: " + describe(paired1) + ", " + describe(paired2);
    if (!first.send("round")) return "the round was not sent";
    const Received round = second.read();
    return round.data == "round" ? "played" : "no round: " + describe(round);
}

void expect_a_pair_plays(std::uint16_t port, const std::string& from, const std::string& what) {
    EXPECT_EQ(pair_plays(port, from), "played") << what;
}

support::PrometheusText scrape(const Relay& relay) {
    const auto res = fetch(relay.metrics_port, "/metrics");
    EXPECT_EQ(res.result_int(), 200u);
    support::PrometheusText t = support::parse_prometheus(res.body());
    EXPECT_EQ(t.error, "") << res.body();
    return t;
}

TEST(RelayBounds, OneAddressCannotTakeTheLooseConnectionsFromEveryoneElse) {
    Relay relay({"--max-loose", "64", "--max-loose-per-address", "4", "--max-loose-per-prefix", "6"});
    asio::io_context io;
    std::vector<std::unique_ptr<tcp::socket>> held;
    for (int i = 0; i < 4; ++i) held.push_back(idle(io, "127.0.1.1", relay.port));
    // Seen by the relay in the order they came: the fifth from that address is closed at once.
    auto fifth = idle(io, "127.0.1.1", relay.port);
    EXPECT_GE(seconds_to_close(*fifth, 2.5), 0) << "a fifth loose connection from one address";
    // Other addresses of its /24 share the /24's bound.
    held.push_back(idle(io, "127.0.1.2", relay.port));
    held.push_back(idle(io, "127.0.1.3", relay.port));
    auto seventh = idle(io, "127.0.1.4", relay.port);
    EXPECT_GE(seconds_to_close(*seventh, 2.5), 0) << "a seventh loose connection from one /24";
    // Meanwhile a page and a room from another network.
    EXPECT_EQ(fetch(relay.port, "/", http::verb::get, {}, "127.0.2.9").result_int(), 200u);
    expect_a_pair_plays(relay.port, "127.0.2.9", "an honest pair beside the held connections");
}

// A pool full of connections that have asked for nothing makes room for a pair by closing the
// oldest of them, counted as turned away for the pool.
TEST(RelayBounds, AFullLoosePoolMakesRoomByClosingItsOldestSilentConnection) {
    Relay relay({"--max-loose", "8", "--bound", "first-byte=60", "--metrics", "0"});
    asio::io_context io;
    std::vector<std::unique_ptr<tcp::socket>> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(idle(io, "127.0.7." + std::to_string(i + 1), relay.port));
        // Each taken in turn, so that the first is the oldest.
        const auto t = Clock::now();
        while (scrape(relay).value("zorvane_relay_connections{state=\"loose\"}").value_or(0) < i + 1 &&
               seconds_since(t) < 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(scrape(relay).value("zorvane_relay_connections{state=\"loose\"}").value_or(0), 8);
    const auto asked = Clock::now();
    EXPECT_EQ(pair_plays(relay.port, "127.0.8.1"), "played") << "beside a pool full of silent connections";
    EXPECT_LT(seconds_since(asked), 4.0) << "seconds for the pair to play";
    EXPECT_GE(seconds_to_close(*held[0], 5), 0) << "the oldest silent connection made room";
    // The maker's seat takes it out of the pool, so the joiner finds a place free.
    EXPECT_GE(scrape(relay).value("zorvane_relay_refused_total{reason=\"pool_full\"}").value_or(0), 1);
}

TEST(RelayBounds, AConnectionThatSaysNothingIsClosedByItsFirstByteDeadline) {
    Relay relay({"--bound", "first-byte=0.5"});
    asio::io_context io;
    auto silent = idle(io, "127.0.0.1", relay.port);
    const double closed = seconds_to_close(*silent, 15);
    EXPECT_GE(closed, 0) << "closed";
    EXPECT_LT(closed, 5.0) << "by the first byte's deadline, well before the whole head's 10 s";
    // One that has begun its request has the head's deadline, as before.
    EXPECT_EQ(fetch(relay.port, "/").result_int(), 200u);
}

// A reader that never reads and keeps its connection busy with pongs (which Beast's own idle
// timer counts as life) is closed after the closing bound once the relay has ended it, and is a
// loose connection until then.
TEST(RelayBounds, AnEndedConnectionIsGoneByTheClosingBoundWhateverItsSend) {
    Relay relay({"--bound", "closing=1", "--metrics", "0"});
    Client first(relay.port, "/relay?new");
    const std::string room = room_of(first.read());
    ASSERT_FALSE(room.empty());
    Client second(relay.port, "/relay?room=" + room);
    ASSERT_EQ(describe(first.read()), "text \"paired 1\"");
    // The second reads nothing from here on.
    const std::string block(64 * 1024, 'q');
    const auto t = Clock::now();
    // Until the relay has given up on the second: the sender stops then, so that what it sent
    // is all read and the relay's close reaches it.
    bool too_slow = false;
    int sent = 0;
    while (sent < 4000 && seconds_since(t) < 20 && !too_slow) {
        if (!first.send(block)) break;
        ++sent;
        // Unsolicited pongs from the second: masked, empty.
        second.raw(std::string("\x8a\x80\x01\x02\x03\x04", 6));
        too_slow = scrape(relay).value("zorvane_relay_closes_total{code=\"4009\"}").value_or(0) > 0;
    }
    ASSERT_TRUE(too_slow) << "the relay never found the second too slow; " << sent << " sent; "
                          << describe(first.read(1)) << "; " << relay.process().err();
    const Received r = first.read(10);
    ASSERT_EQ(r.kind, K::closed) << describe(r);
    EXPECT_EQ(r.code, 4005);
    const auto ended = Clock::now();
    EXPECT_GE(scrape(relay).value("zorvane_relay_connections{state=\"loose\"}").value_or(0), 1)
        << "the ended one is loose until it is gone";
    // Its pongs go on; the relay closes it all the same, and its next writes fail.
    double gone = -1;
    while (seconds_since(ended) < 15) {
        error_code ec;
        second.raw_checked(std::string("\x8a\x80\x01\x02\x03\x04", 6), ec);
        if (ec) {
            gone = seconds_since(ended);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GE(gone, 0) << "the relay never closed the reader that does not read";
    EXPECT_LT(gone, 8.0) << "closed by its closing bound";
    const auto after = Clock::now();
    double loose = 1;
    while (seconds_since(after) < 10 && loose > 0) {
        loose = scrape(relay).value("zorvane_relay_connections{state=\"loose\"}").value_or(1);
        if (loose > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(loose, 0) << "and it is counted nowhere once gone";
    EXPECT_GE(scrape(relay).value("zorvane_relay_closes_total{code=\"4009\"}").value_or(0), 1);
}

// Out of descriptors, the relay waits for one to come back instead of failing accept after
// accept on a core, and goes on once a connection closes. While silent connections hold every
// descriptor, the oldest of them make room for a pair that asks for one.
TEST(RelayBounds, OutOfDescriptorsTheRelayPausesAndResumes) {
#if defined(__SANITIZE_ADDRESS__) || defined(ZRV_WITH_ASAN)
    // The sanitizers' own checks need descriptors (a pipe to test memory before they read it):
    // out of them, they take every virtual call for one on no object and stop the relay.
    GTEST_SKIP() << "the sanitizers cannot run out of descriptors";
#endif
    // Their first byte's bound is long enough that none of them would free a descriptor in time.
    // Two threads: each thread's own descriptors (its poller and its wakeup) come out of the 32.
    Relay relay({"--max-loose-per-address", "1000", "--max-loose-per-prefix", "1000", "--bound", "first-byte=60",
                 "--threads", "2"},
                "descriptors",
                {"/bin/sh", "-c", "ulimit -n 32 && exec \"$0\" \"$@\""});
    ASSERT_NE(relay.port, 0);
    asio::io_context io;
    std::vector<std::unique_ptr<tcp::socket>> held;
    for (int i = 0; i < 48; ++i) held.push_back(idle(io, "127.0.3." + std::to_string(i + 1), relay.port));
    const auto cpu = [&] {
        std::ifstream f("/proc/" + std::to_string(relay.process().pid()) + "/stat");
        std::string all((std::istreambuf_iterator<char>(f)), {});
        std::istringstream rest(all.substr(all.rfind(')') + 2));
        std::string field;
        long long ticks = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i)
            if (i == 14 || i == 15) ticks += std::stoll(field);
        return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double before = cpu();
    const auto t = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double used = cpu() - before;
    EXPECT_LT(used, 0.5 * seconds_since(t)) << "seconds of processor in " << seconds_since(t)
                                            << " s out of descriptors: it spins";
    const auto open_descriptors = [&] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e :
             std::filesystem::directory_iterator("/proc/" + std::to_string(relay.process().pid()) + "/fd"))
            ++n;
        return n;
    };
    EXPECT_GE(open_descriptors(), 31u) << "the silent connections hold (nearly) every one of its 32 descriptors";
    // A pair from elsewhere gets its room and plays while they are all still open, far sooner
    // than their first byte's bound: each of its connections takes the place of a silent one.
    const auto asked = Clock::now();
    EXPECT_EQ(pair_plays(relay.port, "127.0.4.3"), "played")
        << "while silent connections hold every descriptor; " << relay.process().err();
    EXPECT_LT(seconds_since(asked), 4.0) << "seconds for the pair to play";
    // Ours go; the relay takes new connections again.
    held.clear();
    int status = 0;
    for (int i = 0; i < 50 && status != 200; ++i) {
        status = static_cast<int>(fetch(relay.port, "/", http::verb::get, {}, "127.0.4.1").result_int());
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, 200) << relay.process().err();
    // The connections it had not taken yet are taken and closed in their turn: a pair may have
    // to wait for them.
    std::string played;
    for (int i = 0; i < 50 && played != "played"; ++i) {
        played = pair_plays(relay.port, "127.0.4.2");
        if (played != "played") std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(played, "played") << "after descriptors came back; " << relay.process().err();
}

TEST(RelayBounds, RoomsAreBoundedPerWiderPrefixAndAWaitingRoomLivesBriefly) {
    Relay relay({"--max-rooms-per-24", "2", "--waiting", "1"});
    Client a(relay.port, "/relay?new", "127.0.5.1"), b(relay.port, "/relay?new", "127.0.5.2");
    EXPECT_FALSE(room_of(a.read()).empty());
    EXPECT_FALSE(room_of(b.read()).empty());
    Client c(relay.port, "/relay?new", "127.0.5.3");
    const Received refused = c.read();
    EXPECT_EQ(refused.code, 4003) << describe(refused) << ": a third room from one /24";
    expect_a_pair_plays(relay.port, "127.0.6.1", "another /24");
    // The waiting rooms end by their short life, the paired one above by then had played.
    const auto t = Clock::now();
    const Received ended = a.read(6);
    EXPECT_EQ(ended.code, 4006) << describe(ended);
    EXPECT_LT(seconds_since(t), 5.0);
    const std::string err = relay.process().err_once("never paired", 5);
    EXPECT_NE(err.find("zorvane-relay: room ended: waited "), std::string::npos) << err;
    EXPECT_EQ(err.find("127.0.5.1"), std::string::npos) << "no addresses in the log unless asked: " << err;
}

// Only a trusted proxy's header names the client, and then its right-most entry that no trusted
// proxy wrote: what a client puts in front of it is its own invention.
TEST(RelayBounds, ATrustedProxysRightMostEntryIsTheClient) {
    Relay relay({"--trusted-proxy", "127.0.0.1", "--max-rooms-per-address", "1", "--max-rooms-per-24", "100"});
    const auto make = [&](const std::string& from, const std::string& forwarded) {
        auto c = std::make_unique<Client>(relay.port, "/relay?new", from,
                                          std::vector<std::pair<std::string, std::string>>{{"X-Forwarded-For", forwarded}});
        return std::make_pair(std::move(c), Received{});
    };
    auto first = make("127.0.0.1", "6.6.6.1, 198.51.100.7");
    EXPECT_FALSE(room_of(first.first->read()).empty());
    auto forged = make("127.0.0.1", "6.6.6.2, 198.51.100.7");
    EXPECT_EQ(forged.first->read().code, 4003) << "the same client behind a forged first entry";
    auto other = make("127.0.0.1", "198.51.100.7, 198.51.100.8");
    EXPECT_FALSE(room_of(other.first->read()).empty()) << "another client";
    // Not a trusted proxy: its header is nobody's word, and its own address is counted.
    auto direct = make("127.0.0.2", "198.51.100.20");
    EXPECT_FALSE(room_of(direct.first->read()).empty());
    auto direct_again = make("127.0.0.2", "198.51.100.21");
    EXPECT_EQ(direct_again.first->read().code, 4003) << "an untrusted peer's header is ignored";
}

TEST(RelayBounds, PagesOfOtherSitesMayNotOpenRooms) {
    Relay relay;
    const std::string own = "http://127.0.0.1:" + std::to_string(relay.port);
    Client evil(relay.port, "/relay?new", "127.0.0.1", {{"Origin", "http://evil.example"}});
    EXPECT_FALSE(evil.opened);
    EXPECT_EQ(evil.response_.result_int(), 403u);
    Client page(relay.port, "/relay?new", "127.0.0.1", {{"Origin", own}});
    ASSERT_TRUE(page.opened);
    EXPECT_FALSE(room_of(page.read()).empty());
    Client program(relay.port, "/relay?new");
    EXPECT_FALSE(room_of(program.read()).empty()) << "no Origin: the desktop game";
    Relay allowing({"--allow-origin", "http://evil.example"}, "allowing");
    Client allowed(allowing.port, "/relay?new", "127.0.0.1", {{"Origin", "http://evil.example"}});
    EXPECT_TRUE(allowed.opened);
}

TEST(RelayBounds, TheSiteSaysItsPolicyAndAnOversizedHeadIsAnswered431) {
    Relay relay;
    const auto page = fetch(relay.port, "/");
    EXPECT_EQ(page.result_int(), 200u);
    const std::string csp(page["Content-Security-Policy"]);
    for (const char* part : {"script-src 'self' 'wasm-unsafe-eval'", "connect-src 'self'", "frame-ancestors 'none'",
                             "default-src 'none'"})
        EXPECT_NE(csp.find(part), std::string::npos) << part << " in " << csp;
    EXPECT_EQ(csp.find("unsafe-inline"), std::string::npos) << csp;
    EXPECT_EQ(page["Referrer-Policy"], "no-referrer");
    const auto health = fetch(relay.port, "/healthz");
    EXPECT_EQ(health.result_int(), 200u);
    EXPECT_EQ(health.body(), "ok");
    EXPECT_EQ(health[http::field::cache_control], "no-store");
    const auto big = fetch(relay.port, "/", http::verb::get, {{"X-Padding", std::string(9000, 'p')}});
    EXPECT_EQ(big.result_int(), 431u);
    EXPECT_EQ(fetch(relay.port, "/").result_int(), 200u);
}

TEST(RelayBounds, MetricsCountWhatHappened) {
    Relay relay({"--metrics", "0", "--max-rooms-per-address", "2"});
    ASSERT_NE(relay.metrics_port, 0);
    {
        Client first(relay.port, "/relay?new");
        const std::string room = room_of(first.read());
        Client second(relay.port, "/relay?room=" + room);
        ASSERT_EQ(describe(first.read()), "text \"paired 1\"");
        ASSERT_EQ(describe(second.read()), "text \"paired 2\"");
        ASSERT_TRUE(first.send(std::string(100, 'a')));
        ASSERT_TRUE(second.send(std::string(23, 'b')));
        EXPECT_EQ(second.read().data.size(), 100u);
        EXPECT_EQ(first.read().data.size(), 23u);
        Client waiting(relay.port, "/relay?new");
        EXPECT_FALSE(room_of(waiting.read()).empty());
        Client third(relay.port, "/relay?new");
        EXPECT_EQ(third.read().code, 4003);
        Client evil(relay.port, "/relay?new", "127.0.0.1", {{"Origin", "http://evil.example"}});
        EXPECT_FALSE(evil.opened);
        const support::PrometheusText t = scrape(relay);
        const std::pair<const char*, double> expected[] = {
            {"zorvane_relay_rooms{state=\"waiting\"}", 1},
            {"zorvane_relay_rooms{state=\"paired\"}", 1},
            {"zorvane_relay_connections{state=\"in_room\"}", 3},
            {"zorvane_relay_rooms_made_total", 2},
            {"zorvane_relay_closes_total{code=\"4003\"}", 1},
            {"zorvane_relay_refused_total{reason=\"origin\"}", 1},
            {"zorvane_relay_passed_bytes_total", 123},
        };
        for (const auto& [series, value] : expected) EXPECT_EQ(t.value(series), value) << series;
        EXPECT_GE(t.value("zorvane_relay_send_queue_high_water_bytes").value_or(0), 100);
    }
    const auto health = fetch(relay.metrics_port, "/healthz");
    EXPECT_EQ(health.body(), "ok");
    EXPECT_EQ(fetch(relay.port, "/metrics").result_int(), 404u) << "not on the main address";
    const std::string err = relay.process().err_once("bytes passed", 5);
    EXPECT_NE(err.find("paired"), std::string::npos) << err;
}

TEST(RelayBounds, WithoutItsSiteTheRelayServesRoomsAndSaysWhereTheSiteIs) {
    Relay relay({"--site", "/nonexistent/site"});
    ASSERT_NE(relay.port, 0);
    const auto page = fetch(relay.port, "/?room=abc");
    EXPECT_EQ(page.result_int(), 200u);
    EXPECT_NE(page.body().find("scripts/build.sh web"), std::string::npos) << page.body();
    EXPECT_EQ(fetch(relay.port, "/page.js").result_int(), 404u);
    EXPECT_EQ(fetch(relay.port, "/healthz").body(), "ok");
    expect_a_pair_plays(relay.port, "127.0.0.1", "without a site");
    EXPECT_NE(relay.process().err().find("\"/nonexistent/site\" is absent"), std::string::npos)
        << relay.process().err();
}

TEST(RelayBounds, AnIPv6AddressIsInBracketsInItsLink) {
    support::Folder here("relay-v6", false);
    support::Process p({ZRV_RUN_DIR "/zorvane-relay", "--site", "/nonexistent", "--bind", "::", "--port", "0"}, here.path,
                       here.path / "out", here.path / "err");
    std::string line;
    const auto t = Clock::now();
    while (line.empty() && seconds_since(t) < 10) {
        std::ifstream f(here.path / "out");
        if (!std::getline(f, line)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(line.rfind("zorvane-relay: listening on http://[::]:", 0), 0u) << line << p.err();
    EXPECT_EQ(line.back(), '/');
}

}  // namespace
