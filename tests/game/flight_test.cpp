/*
 * Checks one ship on its own, without a powered machine: how strength and turbo set its speed, how
 * a frame step moves it, burns or regains fuel and grows the charge, and how its picture is
 * turned. The step flies with the speed that setspeed stored earlier, so a test that changes
 * damage or turbo calls setspeed before handle. The rotation tests take the other path: they set a
 * heading, call calcrotate and read the 60 by 60 result from curpic.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/game.h"
#include "game/pictures.h"

namespace {

using namespace zorvane;

ship fresh() {
    ship p{};
    p.damage = 2.0f;
    p.fuel = 5000;
    p.setspeed();
    return p;
}

TEST(Speed, FollowsStrengthAndDoublesWithTheTurbo) {
    ship p{};
    p.damage = 1.5f;
    p.turbo = 1.0f;
    p.setspeed();
    EXPECT_EQ(p.v, 3.0f);
    p.turbo = 0.0f;
    p.setspeed();
    EXPECT_EQ(p.v, 1.5f);
}

TEST(Flight, HeadingsMoveAlongScreenAxesWithYDown) {
    struct Case { float deg; float dx, dy; };
    // The tolerance is needed because the sine and cosine of these angles do not all come out as
    // exact zeros.
    for (const Case c : {Case{0, 2, 0}, Case{90, 0, -2}, Case{180, -2, 0}, Case{270, 0, 2}}) {
        ship p = fresh();
        p.deg = c.deg;
        p.handle();
        EXPECT_NEAR(p.x, c.dx, 1e-6) << c.deg;
        EXPECT_NEAR(p.y, c.dy, 1e-6) << c.deg;
    }
}

// Frames of turbo from a full tank, and what the tank and the switch read afterwards.
TEST(Fuel, TurboTiming) {
    struct Case { int16_t start; float turbo; int frames; int16_t fuel; float turbo_after; };
    // A turbo frame costs 10 net, so 499 frames take 5000 down to 10. Running dry sets the tank to
    // -50 before the regain, hence -49.
    const Case cases[] = {
        {5000, 1, 1, 4990, 1},    // 11 burnt, 1 regained
        {5000, 1, 499, 10, 1},
        {5000, 1, 500, -49, 0},   // 10 - 11 < 0: empty, switched off, one regained
        {11, 1, 1, -49, 0},       // 11 - 11 = 0 counts as empty
        {12, 1, 1, 2, 1},
        {4000, 0, 3, 4003, 0},    // regain without the turbo
        {4999, 0, 5, 5000, 0},    // ... up to the brim
        {5000, 0, 1, 5000, 0},
        {-49, 0, 50, 1, 0},       // fifty frames later the turbo can be switched on again
    };
    for (const Case& c : cases) {
        ship p = fresh();
        p.fuel = c.start;
        p.turbo = c.turbo;
        p.setspeed();
        for (int i = 0; i < c.frames; ++i) p.handle();
        EXPECT_EQ(p.fuel, c.fuel) << c.start << " for " << c.frames;
        EXPECT_EQ(p.turbo, c.turbo_after) << c.start << " for " << c.frames;
    }
}

TEST(Fuel, TheFrameThatEmptiesTheTankStillFliesAtTurboSpeed) {
    ship p = fresh();
    p.fuel = 11;
    p.turbo = 1.0f;
    p.setspeed();
    // The move comes before the fuel check: the ship covers 4 units, then 11 - 11 = 0 switches the
    // turbo off and halves v.
    p.handle();
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    EXPECT_EQ(p.v, 2.0f);  // from the next frame on
    p.handle();
    EXPECT_FLOAT_EQ(p.x, 6.0f);
}

TEST(Charge, GrowsByATenthInFloatSteps) {
    ship p = fresh();
    p.charging = 1;
    for (int i = 0; i < 5; ++i) p.handle();
    EXPECT_EQ(p.charge, 0.5f);
    p.handle();
    EXPECT_EQ(p.charge, 0.6000000238418579f);
    p.charging = 0;
    p.handle();
    EXPECT_EQ(p.charge, 0.6000000238418579f);
}

// Quarter turns are checked pixel by pixel against the ship picture, border of zeros included.
struct Rotation : ::testing::Test {
    ship p{};
    unsigned char at(int row, int column) const { return p.curpic[row][column]; }
    void turn(float deg) {
        p.deg = deg;
        p.calcrotate();
    }
};

TEST_F(Rotation, QuarterTurnsAreExactCopies) {
    struct Case {
        float deg;
        int row_lo, row_hi, col_lo, col_hi;
        unsigned char (*expected)(int row, int column);
    };
    // The 40 by 40 picture turns about pixel 30, so an axis that is reversed maps 10..49 to 60 -
    // 49 = 11 up to 60 - 10 = 50.
    const Case cases[] = {
        {0, 10, 49, 10, 49, [](int r, int c) { return shippic[r - 10][c - 10]; }},
        {180, 11, 50, 11, 50, [](int r, int c) { return shippic[50 - r][50 - c]; }},
        {90, 11, 50, 10, 49, [](int r, int c) { return shippic[c - 10][50 - r]; }},
        {270, 10, 49, 11, 50, [](int r, int c) { return shippic[50 - c][r - 10]; }},
    };
    for (const Case& c : cases) {
        turn(c.deg);
        for (int r = 0; r < 60; ++r)
            for (int col = 0; col < 60; ++col) {
                const bool inside = c.row_lo <= r && r <= c.row_hi && c.col_lo <= col && col <= c.col_hi;
                // Only inside the window may expected be called; in the border its indices would
                // leave shippic.
                ASSERT_EQ(at(r, col), inside ? c.expected(r, col) : 0)
                    << "heading " << c.deg << " row " << r << " column " << col;
            }
    }
}

TEST_F(Rotation, FullTurnsGiveTheSamePicture) {
    turn(0);
    unsigned char zero[60][60];
    std::memcpy(zero, p.curpic, sizeof zero);
    for (float deg : {360.0f, 720.0f, -360.0f}) {
        turn(deg);
        EXPECT_EQ(std::memcmp(zero, p.curpic, sizeof zero), 0) << deg;
    }
}

TEST_F(Rotation, AnyHeadingOnlyUsesShipColours) {
    // The step is 360 / 128 and exact in binary, so the loop visits 128 headings without drift.
    for (float deg = 0; deg < 360; deg += 2.8125f) {
        turn(deg);
        int opaque = 0;
        for (auto& row : p.curpic)
            for (unsigned char v : row) {
                ASSERT_LE(v, 140) << deg;
                opaque += v != 0;
            }
        // A blank picture would pass the colour bound, so some pixel must be set.
        EXPECT_GT(opaque, 0) << deg;
    }
}

}  // namespace
