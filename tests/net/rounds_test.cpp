/*
 * Plays a delayed lockstep in memory, handing messages straight from one Rounds to the other. In a
 * round each machine calls begin with its place and new keys, gives the resulting message to the
 * other's take, and calls deliver once ready holds. With a delay of d, begin in round n makes the
 * message for round n + d, so the opening messages stand for rounds 1 to d. The cases cover key
 * order, refused messages, the disagree and stuck outcomes, and a spectator fed with both players'
 * messages.
 */
#include "net/rounds.h"

#include <gtest/gtest.h>

namespace net {
namespace {

// Two machines' rounds wired to each other, at the same bus points with the same screens.
struct Pair {
    unsigned delay;
    // The constructor's own initialisers replace these defaults.
    Rounds host{delay, 0}, joiner{delay, 1};
    explicit Pair(unsigned d) : delay(d), host(d, 0), joiner(d, 1) {
        for (const Round& r : host.opening()) EXPECT_TRUE(joiner.take(r, error));
        for (const Round& r : joiner.opening()) EXPECT_TRUE(host.take(r, error));
    }
    // Shared by both machines, so a later failure overwrites an earlier one. The constructor's
    // body may use it, since members are built before the body runs.
    std::string error;
    // One round on both; what each delivers.
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> round(std::vector<uint8_t> host_keys,
                                                                 std::vector<uint8_t> joiner_keys, bool waiting = false,
                                                                 bool idle = false, uint64_t joiner_hash = 0) {
        // Both machines begin the same round n, at step n * 10 and copy n, so only joiner_hash can
        // make their checks differ.
        const uint64_t n = host.round() + 1;
        const Round h = host.begin(Check{0, n * 10, n, 0}, host_keys, idle);
        const Round j = joiner.begin(Check{0, n * 10, n, joiner_hash}, joiner_keys, idle);
        // Both messages cross before either side delivers, because ready needs the other machine's
        // message for the round as well.
        EXPECT_TRUE(joiner.take(h, error)) << error;
        EXPECT_TRUE(host.take(j, error)) << error;
        EXPECT_TRUE(host.ready() && joiner.ready());
        std::pair<std::vector<uint8_t>, std::vector<uint8_t>> out;
        last_host = host.deliver(waiting, out.first, error);
        last_joiner = joiner.deliver(waiting, out.second, error);
        return out;
    }
    Rounds::Outcome last_host{}, last_joiner{};
};

TEST(Rounds, EachMachinesKeysComeAtTheRoundTheDelayLaterOnBothPlayerOnesFirst) {
    for (const unsigned d : {0u, 1u, 3u, 8u}) {
        Pair p(d);
        std::vector<std::vector<uint8_t>> host_saw, joiner_saw;
        for (uint8_t r = 1; r <= 20; ++r) {
            const auto [h, j] = p.round({r}, {static_cast<uint8_t>(0x80 | r)});
            host_saw.push_back(h);
            joiner_saw.push_back(j);
        }
        EXPECT_EQ(host_saw, joiner_saw);
        for (unsigned r = 1; r <= 20; ++r) {
            // With a delay of 3, rounds 1 to 3 deliver nothing and round 5 delivers {0x02, 0x82},
            // the keys of round 2. The high bit tells the joiner's keys from the host's.
            const auto expected = r <= d ? std::vector<uint8_t>{}
                                         : std::vector<uint8_t>{static_cast<uint8_t>(r - d), static_cast<uint8_t>(0x80 | (r - d))};
            EXPECT_EQ(host_saw[r - 1], expected) << "delay " << d << ", round " << r;
        }
    }
}

TEST(Rounds, KeysBeyondWhatAMessageCarriesGoInTheNextRounds) {
    Pair p(1);
    std::vector<uint8_t> many(most_round_keys + 10, 0x1E);
    std::vector<uint8_t> rest = many;
    // begin takes the keys it sends out of rest and leaves the other 10 there for the next call.
    // It is told the machine is idle, yet the message must not say so while keys remain.
    const Round first = p.host.begin(Check{0, 1, 1, 0}, rest, true);
    EXPECT_EQ(first.keys.size(), most_round_keys);
    EXPECT_EQ(rest.size(), 10u);
    EXPECT_FALSE(first.idle) << "keys are left to send";
}

TEST(Rounds, AMessageThatBreaksTheLockstepIsRefused) {
    const struct {
        const char* what;
        Round round;
    } cases[] = {
        {"a round skipped", Round{5, false, Check{2, 0, 0, 0}, {}}},
        {"a round again", Round{3, false, Check{}, {}}},
        {"a check of the wrong round", Round{4, false, Check{2, 0, 0, 0}, {}}},
        {"no check where one is due", Round{4, false, Check{}, {}}},
    };
    for (const auto& c : cases) {
        // A fresh Rounds for each case, with rounds 1 to 3 taken. The next message must be round 4
        // with the check of round 1 (4 - 3), so each case breaks one rule alone.
        Rounds r(3, 0);
        std::string error;
        for (uint32_t n = 1; n <= 3; ++n) ASSERT_TRUE(r.take(Round{n, false, Check{}, {}}, error));
        EXPECT_FALSE(r.take(c.round, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // A machine may be ahead by the delay twice over, and no further.
    Rounds r(2, 0);
    std::string error;
    uint32_t n = 1;
    // Up to round 2 no check is due; from round 3 on, message n carries the check of round n - 2.
    for (; n <= 5; ++n) ASSERT_TRUE(r.take(Round{n, false, Check{n > 2 ? n - 2 : 0, 0, 0, 0}, {}}, error)) << n;
    // Round 6 has the right number and the right check (round 4), so only its distance ahead can
    // get it refused. Round 5 is the furthest the other machine can send on the opening messages
    // alone: it begins round 3, then waits.
    EXPECT_FALSE(r.take(Round{n, false, Check{n - 2, 0, 0, 0}, {}}, error));
    EXPECT_EQ(error, "the other machine runs ahead of the lockstep");
}

TEST(Rounds, MachinesThatDisagreeAreToldAtTheRoundTheCheckComesNamingTheCopy) {
    Pair p(3);
    for (int r = 0; r < 5; ++r) p.round({}, {});
    p.round({}, {}, false, false, 99);  // round 6: the joiner's screen differs
    // The check made in round 6 travels in the message for round 9, so rounds 6, 7 and 8 still
    // play.
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(p.last_host, Rounds::Outcome::play);
        p.round({}, {});
    }
    EXPECT_EQ(p.last_host, Rounds::Outcome::disagree);
    EXPECT_EQ(p.last_joiner, Rounds::Outcome::disagree);
    EXPECT_EQ(p.error, "the two machines no longer agree: their screens differ at copy 6 (step 60)");

    Rounds r(0, 0);
    std::string error;
    std::vector<uint8_t> keys, none;
    // With no delay the check arrives in the same round. The hashes are equal (5) and only the
    // steps differ, 10 against 11, so the places are reported, not the screens.
    r.begin(Check{0, 10, 1, 5}, none, false);
    ASSERT_TRUE(r.take(Round{1, false, Check{1, 11, 1, 5}, {}}, error));
    EXPECT_EQ(r.deliver(false, keys, error), Rounds::Outcome::disagree);
    EXPECT_EQ(error, "the two machines no longer agree: at the same round this one was at copy 1 (step 10), the other at copy 1 (step 11)");

    // What it tells the other machine reads there as that machine's own finding would.
    ASSERT_TRUE(r.disagreement().has_value());
    // The stop carries this machine's own place, with the round filled in as 1 where begin was
    // given 0.
    EXPECT_EQ(*r.disagreement(), (Stop{Stop::places, Check{1, 10, 1, 5}}));
    Rounds other(0, 1);
    other.begin(Check{0, 11, 1, 5}, none, false);
    EXPECT_EQ(other.stopped(*r.disagreement()),
              "the two machines no longer agree: at the same round this one was at copy 1 (step 11), the other at copy 1 (step 10)");
    EXPECT_EQ(other.stopped(Stop{Stop::screens, Check{1, 11, 1, 6}}),
              "the two machines no longer agree: their screens differ at copy 1 (step 11)");
}

TEST(Rounds, ARunIsStuckOnlyWhenBothWereIdleAndNoKeyIsOnItsWay) {
    const unsigned d = 3;
    {
        Pair p(d);
        int rounds = 0;
        // The limit of 20 ends the loop if stuck never comes. Rounds 1 to 3 deliver opening
        // messages, so round 4 is the first to deliver idle ones.
        do p.round({}, {}, true, true), ++rounds;
        while (p.last_host == Rounds::Outcome::play && rounds < 20);
        EXPECT_EQ(p.last_host, Rounds::Outcome::stuck);
        EXPECT_EQ(p.last_joiner, Rounds::Outcome::stuck);
        EXPECT_EQ(rounds, static_cast<int>(d) + 1) << "the opening rounds are not idle";
    }
    {
        Pair p(d);
        p.round({0x39}, {}, true, false);  // a key on its way, then both idle
        for (int r = 0; r < 10; ++r) {
            p.round({}, {}, true, true);
            // Stops at the first other outcome, so that last_host keeps it.
            if (p.last_host != Rounds::Outcome::play) break;
        }
        EXPECT_EQ(p.last_host, Rounds::Outcome::stuck) << "once the key has come and gone";
    }
    {
        Pair p(d);
        for (int r = 0; r < 20; ++r) p.round({}, {}, false, true);  // idle, but the program no longer waits
        EXPECT_EQ(p.last_host, Rounds::Outcome::play);
    }
}

}  // namespace
// A spectator takes both players' messages as they were sent, however many rounds ahead of it
// (it catches up on a whole match), delivers what they delivered, and finds the round where its
// screen is not theirs.
TEST(Rounds, ASpectatorDeliversThePlayersKeysAndChecksItsScreenAgainstBoth) {
    const unsigned d = 3;
    Pair p(d);
    std::vector<std::vector<uint8_t>> delivered;
    std::vector<std::pair<int, Round>> sent;
    // These two only make messages to record; p plays the same keys to show what players deliver.
    Rounds host_copy(d, 0), joiner_copy(d, 1);
    for (const Round& r : host_copy.opening()) sent.push_back({0, r});
    for (const Round& r : joiner_copy.opening()) sent.push_back({1, r});
    for (uint8_t r = 1; r <= 30; ++r) {
        // begin empties the vectors it is given, so p.round below gets fresh ones.
        std::vector<uint8_t> hk{r}, jk{static_cast<uint8_t>(0x80 | r)};
        const uint64_t n = r;
        // Only the recorded host has hash 7 at copy 20; p's machines agree throughout.
        sent.push_back({0, host_copy.begin(Check{0, n * 10, n, r == 20 ? 7u : 0u}, hk, false)});
        sent.push_back({1, joiner_copy.begin(Check{0, n * 10, n, 0}, jk, false)});
        delivered.push_back(p.round({r}, {static_cast<uint8_t>(0x80 | r)}).first);
    }
    Rounds watcher = Rounds::spectator(d);
    std::string error;
    bool told = false;
    for (const auto& [seat, r] : sent) ASSERT_TRUE(watcher.take_seat(seat, r, error)) << error;
    for (uint64_t n = 1; n <= 30; ++n) {
        // watch takes the place of begin: it gives the spectator's own check and sends no message.
        watcher.watch(Check{0, n * 10, n, 0});
        ASSERT_TRUE(watcher.ready()) << n;
        std::vector<uint8_t> keys;
        const Rounds::Outcome o = watcher.deliver(false, keys, error);
        // Player 1 saw another screen at copy 20, which its round 23 says.
        if (n == 23) {
            EXPECT_EQ(o, Rounds::Outcome::disagree);
            EXPECT_EQ(error, "the two machines no longer agree: their screens differ at copy 20 (step 200)");
            told = true;
            break;
        }
        ASSERT_EQ(o, Rounds::Outcome::play) << n << ": " << error;
        EXPECT_EQ(keys, delivered[n - 1]) << n;
    }
    EXPECT_TRUE(told) << "the screen that differs was never found";
    // Out of order, as from a relay that lost a message, is refused.
    Rounds other = Rounds::spectator(d);
    // The last message recorded is the joiner's for round 33, while a new spectator expects round
    // 1.
    EXPECT_FALSE(other.take_seat(1, sent.back().second, error));
}

}  // namespace net
