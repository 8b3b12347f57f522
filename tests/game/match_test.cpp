#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "game/game.h"
#include "match_host.h"

namespace {

using namespace zorvane;

// Keys of the default bindings.
constexpr uint8_t W = kb::key_w, A = kb::key_a, D = kb::key_d, S = kb::key_s, LShift = kb::key_left_shift;
constexpr uint8_t Left = kb::key_left, Down = kb::key_down, RShift = kb::key_right_shift;
constexpr uint8_t Esc = 0x01;

// A match on a machine of its own. Bytes handed in at copy n are seen by the key step of frame n
// (frame n ends with copy n when nothing explodes).
struct Match : ::testing::Test {
    PoweredMatch pm;
    MatchHost& host = pm.host;
    int16_t score[2] = {3, 4};
    bool blast_shown[2] = {false, false};
    std::multimap<uint64_t, std::function<void()>> checkpoints;  // copy -> look, in the next run
    void SetUp() override {
        std::memcpy(keys, kb::default_bindings, sizeof keys);
    }
    void tap(uint64_t n, uint8_t code) {
        host.down(n, code);
        host.up(n + 1, code);
    }
    // A look at the game right after copy n of the next run. A run that ends before copy n
    // fails, as the look never happened.
    void at(uint64_t n, std::function<void()> look) { checkpoints.emplace(n, std::move(look)); }
    void run() {
        auto look = host.on_copy;
        host.on_copy = [this, look](uint64_t n) {
            for (int i = 0; i < 2; ++i) blast_shown[i] |= b[i].on == 0 && b[i].lon == 1;
            const auto [first, last] = checkpoints.equal_range(n);
            for (auto c = first; c != last; ++c) c->second();
            checkpoints.erase(first, last);
            if (look) look(n);
        };
        play(score);
        host.on_copy = look;
        for (const auto& c : checkpoints)
            ADD_FAILURE() << "the match ended with copy " << copies() << ", before the look at copy " << c.first;
        checkpoints.clear();
    }
    uint64_t copies() const { return pc::machine().copies; }
};

TEST_F(Match, EscEndsItAfterTheFrameWithTheKeysStillApplied) {
    host.down(5, A);
    host.down(5, Esc);
    run();
    EXPECT_EQ(copies(), 5u);
    EXPECT_EQ(s[0].deg, 2.8125f);
    EXPECT_EQ(score[0], 3);
    EXPECT_EQ(score[1], 4);
    EXPECT_EQ(pc::dos_getvect(9), pc::bios_keyboard_routine);
}

// Which ships are destroyed in frame 2, and what the counters say afterwards.
TEST_F(Match, DestructionAndTheScore) {
    struct Case { bool lost1, lost2, esc_too; int16_t score0, score1; uint64_t copies; };
    const Case cases[] = {
        {false, true, false, 4, 4, 1 + 4 + 1},  // player 2's ship: player 1 wins
        {true, false, false, 3, 5, 1 + 4 + 1},
        {true, true, false, 3, 4, 1 + 8 + 1},   // both in one frame: nobody wins
        {false, true, true, 4, 4, 1 + 4 + 1},   // Esc during the explosion: it still counts
    };
    for (const Case& c : cases) {
        pc::power_on(host, pc::Settings{0});
        score[0] = 3;
        score[1] = 4;
        at(1, [&] {
            if (c.lost1) s[0].damage = 0.0f;
            if (c.lost2) s[1].damage = -0.25f;
        });
        if (c.esc_too) host.down(2, Esc);  // handed in at the first picture of the explosion
        run();
        EXPECT_EQ(score[0], c.score0) << c.lost1 << c.lost2;
        EXPECT_EQ(score[1], c.score1) << c.lost1 << c.lost2;
        EXPECT_EQ(copies(), c.copies) << c.lost1 << c.lost2;
        // The explosion's waits, and the one nominal slot of 1/70 s that the first picture of the
        // explosion takes after the frame before it (a later copy comes after a wait of 50 ms, longer).
        const int64_t slot = 14'285'714;
        EXPECT_EQ(host.copy_times_ns.back() - host.copy_times_ns.front(),
                  slot + static_cast<int64_t>(c.copies - 2) / 4 * 4 * 50'000'000);
    }
}

TEST_F(Match, BothDestroyedExplodePlayerOneFirst) {
    std::vector<std::pair<float, float>> damage;
    at(1, [] { s[0].damage = s[1].damage = 0.0f; });
    host.on_copy = [&](uint64_t n) {
        if (n > 1) damage.emplace_back(s[0].damage, s[1].damage);
    };
    run();
    ASSERT_EQ(damage.size(), 9u);
    EXPECT_EQ(damage[0], std::make_pair(1.0f, 0.0f));  // s[0]'s first blast, s[1] not yet
    EXPECT_EQ(damage[4], std::make_pair(1.0f, 1.0f));  // s[1]'s first blast
}

// The fire key after n frames of charging: nothing up to a charge of 0.5, a launch above it.
TEST_F(Match, FireLaunchesOnlyAboveHalfACharge) {
    struct Case { int growths; bool launched; };
    for (const Case c : {Case{5, false}, Case{6, true}}) {
        pc::power_on(host, pc::Settings{0});
        tap(1, S);                                   // charging from frame 2 on
        tap(1 + c.growths, LShift);                  // fire, released the next frame
        host.down(3 + c.growths, Esc);
        run();
        EXPECT_EQ(b[0].on, c.launched ? 1 : 0) << c.growths;
        EXPECT_EQ(s[0].charging, c.launched ? 0 : 1) << c.growths;
        if (c.launched) {
            EXPECT_EQ(s[0].charge, 0.0f);
            EXPECT_FLOAT_EQ(b[0].size, 0.6f);
        }
    }
}

TEST_F(Match, TheChargeLimitLaunchesInTheEightiethFrameOfGrowth) {
    tap(1, S);
    host.down(81, Esc);
    at(80, [] {  // 79 growths
        EXPECT_EQ(b[0].on, 0);
        EXPECT_NEAR(s[0].charge, 7.89999, 1e-4);
    });
    at(81, [] {  // launched before the shells moved: it has made its first step
        EXPECT_EQ(b[0].on, 1);
        EXPECT_EQ(b[0].size, 7.9f);
        EXPECT_EQ(b[0].lifetime, 499);
        EXPECT_EQ(b[0].x, s[0].x + b[0].vx);
        EXPECT_EQ(s[0].charge, 0.0f);
        EXPECT_EQ(s[0].charging, 0);
    });
    run();
}

TEST_F(Match, AShellLivesFourHundredNinetyNineFramesAndBurstsInOne) {
    tap(1, S);
    tap(8, LShift);
    host.down(510, Esc);
    std::vector<uint64_t> flying, burst;
    host.on_copy = [&](uint64_t n) {
        if (b[0].on) flying.push_back(n);
        if (!b[0].on && b[0].lon) burst.push_back(n);
    };
    run();
    ASSERT_EQ(flying.size(), 499u);
    EXPECT_EQ(flying.front(), 9u);  // a key's launch moves first in the next frame
    EXPECT_EQ(burst, std::vector<uint64_t>{508});
}

TEST_F(Match, FirePressedBurstsAndHeldFireLaunchesAgain) {
    tap(1, S);
    host.down(8, LShift);  // launch with 0.7
    host.up(9, LShift);
    tap(9, S);             // charging again from 0
    host.down(20, LShift); // a fresh press over the flying shell: burst
    host.down(23, Esc);
    at(20, [] { EXPECT_EQ(b[0].on, 1); });
    at(21, [] {  // the burst is shown; the key still down relaunches after the copy
        EXPECT_EQ(b[0].on, 0);
        EXPECT_EQ(b[0].lon, 1);
    });
    at(22, [] {
        EXPECT_EQ(b[0].on, 1);
        EXPECT_EQ(b[0].lifetime, 499);
        EXPECT_FLOAT_EQ(b[0].size, 1.2f);
    });
    run();
    EXPECT_TRUE(blast_shown[0]);
}

TEST_F(Match, FireHeldOverAFlyingShellRelaunchesItWithoutABlast) {
    tap(1, S);
    host.down(8, LShift);  // launch, and keep the key down
    tap(9, S);             // charging again: above 0.5 after the sixth growth, in frame 15
    host.down(17, Esc);
    at(16, [] { EXPECT_EQ(b[0].lifetime, 499); });
    run();
    EXPECT_FALSE(blast_shown[0]);
}

TEST_F(Match, AChargeLimitRightAfterABurstDropsTheBurst) {
    tap(1, S);
    tap(8, LShift);   // a shell in flight
    tap(9, S);        // growths from frame 10: the 79th in frame 88, the 80th in frame 89
    tap(88, LShift);  // burst in frame 88 ...
    host.down(90, Esc);
    at(89, [] {  // ... and launched again at the limit before frame 89 is drawn
        EXPECT_EQ(b[0].on, 1);
        EXPECT_EQ(b[0].size, 7.9f);
    });
    run();
    EXPECT_FALSE(blast_shown[0]);
}

// The turbo key after the tank ran dry in frame 501: fuel 0 in frame 550, 1 in frame 551.
TEST_F(Match, TurboNeedsFuelToSwitchOn) {
    struct Case { uint64_t press; bool on; };
    for (const Case c : {Case{550, false}, Case{551, true}}) {
        pc::power_on(host, pc::Settings{0});
        tap(1, W);
        at(500, [] { EXPECT_EQ(s[0].turbo, 1.0f); });
        at(501, [] {
            EXPECT_EQ(s[0].turbo, 0.0f);
            EXPECT_EQ(s[0].fuel, -49);
        });
        tap(c.press, W);
        host.down(c.press, Esc);  // the match ends with that frame's key step
        run();
        EXPECT_EQ(s[0].turbo, c.on ? 1.0f : 0.0f) << c.press;
        EXPECT_EQ(s[0].v, c.on ? 4.0f : 2.0f) << c.press;
    }
}

TEST_F(Match, TurnsFollowTheLevelAndCancelOut) {
    host.down(1, A);
    host.down(1, D);
    host.down(1, Left);
    host.down(10, Esc);
    run();
    EXPECT_EQ(s[0].deg, 0.0f);
    EXPECT_EQ(s[1].deg, 180.0f + 10 * 2.8125f);
}

TEST_F(Match, ChargeKeyTogglesOnPressesOnly) {
    host.down(1, S);  // held: one toggle
    host.up(5, S);
    host.down(6, S);  // pressed again: stops, the charge stays
    host.down(10, Esc);
    run();
    EXPECT_EQ(s[0].charging, 0);
    EXPECT_EQ(s[0].charge, 0.5f);
}

TEST_F(Match, AShellLeftFlyingDoesNoHarmInTheNextMatch) {
    tap(1, Down);
    tap(8, RShift);
    host.down(20, Esc);
    run();
    ASSERT_EQ(b[1].on, 1);
    host.up(21, Esc);
    host.down(25, Esc);
    at(21, [] {
        EXPECT_EQ(b[1].on, 0);
        EXPECT_EQ(b[1].lon, 0);
    });
    run();
    EXPECT_FALSE(blast_shown[1]);
    EXPECT_EQ(s[0].damage, 2.0f);
    EXPECT_EQ(s[1].damage, 2.0f);
}

}  // namespace
