/*
 * Tests a shell's flight through fire, fly and blast, without the match loop or any drawing. fire
 * sets the position and a lifetime of 500; each fly then moves the shell and uses up one step
 * until on drops to 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/game.h"

namespace {

using namespace zorvane;

// Flies the caller's own shell, leaving it where it burst. An idle shell gives 0; the loop ends
// only because fly clears on.
int flights_until_burst(bomb& shell) {
    int n = 0;
    while (shell.on) {
        shell.fly();
        ++n;
    }
    return n;
}

TEST(Shell, FliesAlongTheHeadingAtEightLessItsSize) {
    struct Case { float deg; float dx, dy; };
    // Heading 90 lowers y, and 450 must act like 90, a full turn later.
    for (const Case c : {Case{0, 6, 0}, Case{90, 0, -6}, Case{180, -6, 0}, Case{450, 0, -6}}) {
        bomb shell{};
        shell.fire(10, 20, 2.0f, c.deg);
        shell.fly();
        EXPECT_NEAR(shell.x, 10 + c.dx, 1e-5) << c.deg;
        EXPECT_NEAR(shell.y, 20 + c.dy, 1e-5) << c.deg;
        EXPECT_EQ(shell.size, 2.0f);
    }
}

// Where a shell bursts: 500 flight steps at 8 - size.
TEST(Shell, BurstsInItsFiveHundredthStep) {
    struct Case { float size; double distance; };
    for (const Case c : {Case{7.9f, 500 * (8.0f - 7.9f)}, Case{0.6000000238418579f, 500 * 7.4}}) {
        bomb shell{};
        shell.fire(0, 0, c.size, 0);
        EXPECT_EQ(flights_until_burst(shell), 500) << c.size;
        // At size 7.9 a step is about 0.1, so the tolerance also shows that the bursting step
        // still moves the shell: without it x would stop near 49.9, not 50.
        EXPECT_NEAR(shell.x, c.distance, 0.05) << c.size;  // float steps add up
        EXPECT_EQ(shell.lifetime, 0);
    }
}

TEST(Shell, The499thStepDoesNotBurst) {
    bomb shell{};
    shell.fire(0, 0, 1, 0);
    for (int i = 0; i < 499; ++i) shell.fly();
    EXPECT_EQ(shell.on, 1);
    EXPECT_EQ(shell.lifetime, 1);
}

TEST(Shell, FiringAgainRestartsTheFlight) {
    bomb shell{};
    shell.fire(0, 0, 1, 0);
    for (int i = 0; i < 300; ++i) shell.fly();
    // The shell is still flying here, with 200 steps left.
    shell.fire(100, 100, 1, 90);
    EXPECT_EQ(shell.lifetime, 500);
    EXPECT_EQ(shell.x, 100);
    EXPECT_EQ(flights_until_burst(shell), 500);
}

TEST(Shell, IdleAndBurstShellsStayWhereTheyAre) {
    bomb idle{};
    idle.blast();
    idle.fly();
    EXPECT_EQ(idle.on, 0);
    EXPECT_EQ(idle.lifetime, 0);

    bomb burst{};
    burst.fire(5, 5, 1, 45);
    burst.fly();
    burst.blast();
    burst.lon = 1;  // its blast frame
    const bomb before = burst;
    burst.fly();
    EXPECT_EQ(burst.x, before.x);
    EXPECT_EQ(burst.y, before.y);
    EXPECT_EQ(burst.lifetime, before.lifetime);
    EXPECT_EQ(burst.on, 0);
    EXPECT_EQ(burst.lon, 1);  // only the match loop changes it
}

}  // namespace
