// The relay program pairing strangers on 127.0.0.1: who waits is told only that, the next to ask
// is paired with it, one who left is never paired, a wait nobody answers ends with its reason,
// and the page can ask how many wait.
#include <gtest/gtest.h>

#include "relay_harness.h"

namespace {

using namespace relay_test;
using K = Received::Kind;

std::string waiting_count(Relay& relay) {
    const auto res = fetch(relay.port, "/relay?any");
    EXPECT_EQ(res.result_int(), 200u);
    EXPECT_EQ(res[http::field::cache_control], "no-store");
    return res.body();
}

// The count as the relay has it once it has seen what the clients did: its own word, asked
// again a bounded number of times.
bool count_becomes(Relay& relay, const std::string& wanted) {
    for (int i = 0; i < 200; ++i) {
        if (waiting_count(relay) == wanted) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

TEST(RelayAnyone, PairsStrangersInTheOrderTheyCame) {
    Relay relay({"--metrics", "0"});
    EXPECT_EQ(waiting_count(relay), "0\n");
    Client first(relay.port, "/relay?any");
    ASSERT_TRUE(first.opened);
    EXPECT_EQ(describe(first.read()), "text \"waiting\"");
    EXPECT_EQ(waiting_count(relay), "1\n");
    const auto metrics = fetch(relay.metrics_port, "/metrics").body();
    EXPECT_NE(metrics.find("\nzorvane_relay_waiting_for_anyone 1\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("zorvane_relay_rooms{state=\"waiting\"} 1\n"), std::string::npos) << metrics;

    Client second(relay.port, "/relay?any");
    ASSERT_TRUE(second.opened);
    EXPECT_EQ(describe(second.read()), "text \"paired 2\"");
    EXPECT_EQ(describe(first.read()), "text \"paired 1\"");
    EXPECT_EQ(waiting_count(relay), "0\n");
    // A room like any other from here.
    ASSERT_TRUE(first.send(std::string(100, 'x')));
    EXPECT_EQ(second.read().data, std::string(100, 'x'));
    ASSERT_TRUE(second.send("back"));
    EXPECT_EQ(first.read().data, "back");

    // The third waits: the two above are nobody's strangers any more.
    Client third(relay.port, "/relay?any");
    EXPECT_EQ(describe(third.read()), "text \"waiting\"");
    second.drop();
    const Received left = first.read();
    EXPECT_EQ(describe(left), "closed 4005 \"the other player left\"");
    Client fourth(relay.port, "/relay?any");
    EXPECT_EQ(describe(fourth.read()), "text \"paired 2\"");
    EXPECT_EQ(describe(third.read()), "text \"paired 1\"");
}

TEST(RelayAnyone, OneWhoLeftIsNeverPairedAndAnUnansweredWaitEnds) {
    Relay relay({"--waiting", "1"});
    {
        Client gone(relay.port, "/relay?any");
        EXPECT_EQ(describe(gone.read()), "text \"waiting\"");
        gone.drop();
    }
    ASSERT_TRUE(count_becomes(relay, "0\n")) << "the one who left is still counted";
    Client next(relay.port, "/relay?any");
    EXPECT_EQ(describe(next.read()), "text \"waiting\"") << "paired with one who had left";
    // The relay's tick comes each second: well within the read's bound.
    const Received ended = next.read(10);
    EXPECT_EQ(describe(ended), "closed 4010 \"nobody came to play\"");
    EXPECT_EQ(waiting_count(relay), "0\n");
    // A named room cannot be joined as a stranger's wait, nor a stranger's as a named one.
    Client named(relay.port, "/relay?new");
    EXPECT_EQ(named.read().data.rfind("room ", 0), 0u);
    Client stranger(relay.port, "/relay?any");
    EXPECT_EQ(describe(stranger.read()), "text \"waiting\"");
    EXPECT_EQ(relay.process().wait(0), support::Process::still_running);
}

TEST(RelayAnyone, AWaitIsARoomMadeWithinItsAddressBound) {
    Relay relay({"--max-rooms-per-address", "1"});
    Client made(relay.port, "/relay?new", "127.0.0.2");
    EXPECT_EQ(made.read().data.rfind("room ", 0), 0u);
    Client refused(relay.port, "/relay?any", "127.0.0.2");
    EXPECT_EQ(describe(refused.read()), "closed 4003 \"too many rooms from your address\"");
    // Another address waits, and the full one may still be its stranger: pairing makes no room.
    Client waits(relay.port, "/relay?any", "127.0.1.3");
    EXPECT_EQ(describe(waits.read()), "text \"waiting\"");
    Client pairs(relay.port, "/relay?any", "127.0.0.2");
    EXPECT_EQ(describe(pairs.read()), "text \"paired 2\"");
}

}  // namespace
