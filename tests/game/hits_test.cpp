#include <gtest/gtest.h>

#include <cstring>

#include "game/game.h"
#include "game/pictures.h"
#include "graph/ptrgraph.h"
#include "pc/machine.h"
#include "support/null_host.h"

namespace {

using namespace zorvane;

// Both ships fresh and both shells idle, far from one another.
struct Hits : ::testing::Test {
    void SetUp() override {
        for (ship& p : s) {
            p = ship{};
            p.damage = 2.0f;
            p.fuel = 5000;
            p.setspeed();
        }
        s[1].x = 5000;
        b[0] = bomb{};
        b[1] = bomb{};
    }
    static void burst_at(bomb& shell, float x, float y, float size) {
        shell.fire(x, y, size, 0);
        shell.blast();
        shell.lon = 1;
    }
};

// The ship's centre must lie strictly inside the square of side 60 around the blast.
TEST_F(Hits, TheStrictThirtyUnitSquare) {
    struct Case { float dx, dy; bool hit; };
    const Case cases[] = {
        {0, 0, true},       {29.99f, 29.99f, true}, {-29.99f, -29.99f, true},
        {30, 0, false},     {0, 30, false},         {-30, 0, false},
        {0, -30, false},    {30, 30, false},        {29.99f, 30, false},
    };
    for (const Case& c : cases) {
        SetUp();
        s[0].x = 100;
        s[0].y = 200;
        burst_at(b[1], 100 + c.dx, 200 + c.dy, 2.0f);
        s[0].dodamage();
        EXPECT_EQ(s[0].damage, c.hit ? 1.5f : 2.0f) << c.dx << ", " << c.dy;
    }
}

TEST_F(Hits, OnlyTheBlastFrameHits) {
    struct Case { unsigned char on, lon; bool hit; };
    for (const Case c : {Case{1, 0, false}, Case{1, 1, false}, Case{0, 0, false}, Case{0, 1, true}}) {
        SetUp();
        b[0].fire(0, 0, 4.0f, 0);
        b[0].on = c.on;
        b[0].lon = c.lon;
        s[0].dodamage();
        EXPECT_EQ(s[0].damage, c.hit ? 1.0f : 2.0f) << int(c.on) << int(c.lon);
    }
}

TEST_F(Hits, FirstShellFirstAndOnlyOneBlastPerCall) {
    burst_at(b[0], 1, 1, 2.0f);
    burst_at(b[1], -1, -1, 6.0f);
    s[0].dodamage();
    EXPECT_EQ(s[0].damage, 1.5f);  // b[0]'s 2/4, b[1] not looked at
}

TEST_F(Hits, OwnBlastWeakensAndSlowsTheShip) {
    s[0].turbo = 1.0f;
    burst_at(b[0], 3, -4, 7.9f);
    s[0].dodamage();
    EXPECT_NEAR(s[0].damage, 0.025, 1e-6);  // a full charge leaves a fresh ship alive
    EXPECT_NEAR(s[0].v, 0.05, 2e-6);
}

TEST_F(Hits, TwoFourChargeHitsDestroyAFreshShip) {
    burst_at(b[0], 0, 0, 4.0f);
    s[0].dodamage();
    s[0].dodamage();
    EXPECT_EQ(s[0].damage, 0.0f);
}

TEST_F(Hits, MissStillResetsTheSpeed) {
    s[0].v = 123;
    s[0].dodamage();
    EXPECT_EQ(s[0].v, 2.0f);
}

// The explosion: four blasts piled on the frame, both ships flying on, 50 ms between pictures.
struct Explosion : Hits {
    PoweredMachine m;
    void SetUp() override {
        Hits::SetUp();
        std::memset(scr, 0, sizeof scr);
        mx = 0;
        my = 0;
        zoom = 1.0;
        s[0].damage = -0.5f;  // the fatal hit left a negative speed: the wreck drifts backwards
        s[0].setspeed();
        s[1].x = 40;
    }
    // The blast picture drawn whole at a screen centre, as the arena would, into `pic`.
    static void stamp(unsigned char* pic, int bx, int by) {
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 30; ++c) {
                const int x = bx + c - 15, y = by + r - 15;
                if (blastpic[r][c] != 0 && 0 <= x && x < 200 && 0 <= y && y < 200) pic[y * 320 + x] = blastpic[r][c];
            }
    }
};

TEST_F(Explosion, FourBlastsPileUpAroundTheMovingWreck) {
    const int64_t start = pc::machine().now_ns;
    s[0].blow();
    EXPECT_EQ(s[0].damage, 1.0f);
    EXPECT_EQ(pc::machine().copies, 4u);
    EXPECT_EQ(pc::machine().now_ns - start, 4 * 50'000'000);
    EXPECT_FLOAT_EQ(s[0].x, -2.0f);  // four steps at -0.5
    EXPECT_FLOAT_EQ(s[1].x, 48.0f);  // the other ship flew on too

    // Each blast goes around the wreck where it is then: x = -0.5 per step before it.
    static unsigned char expected[scr_size];
    std::memset(expected, 0, sizeof expected);
    stamp(expected, 107, 110);  // (7, 10) from (0, 0)
    stamp(expected, 112, 93);   // (13, -7) from (-0.5, 0): 112.5 truncated
    stamp(expected, 94, 91);    // (-5, -9) from (-1, 0)
    stamp(expected, 85, 114);   // (-13, 14) from (-1.5, 0): 85.5 truncated
    ASSERT_EQ(std::memcmp(scr, expected, sizeof expected), 0);
    for (int i = 0; i < scr_size; i += 97) ASSERT_EQ(pc::video_peek(static_cast<uint16_t>(i)), scr[i]);
}

TEST_F(Explosion, AWreckWhoseTurboRunsDryGetsSpeedOne) {
    s[0].turbo = 1.0f;
    s[0].fuel = 25;  // 15 after the first step, 5 after the second, empty in the third
    s[0].blow();
    EXPECT_EQ(s[0].v, 1.0f);
}

}  // namespace
