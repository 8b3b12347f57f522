#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/game.h"
#include "game/pictures.h"
#include "graph/ptrgraph.h"

namespace {

using namespace zorvane;

unsigned char at(int x, int y) { return scr[y * 320 + x]; }
void clear() { std::memset(scr, 0, sizeof scr); }

// Ship positions as set up for each case; everything else fresh, shells idle.
struct View : ::testing::Test {
    void SetUp() override {
        resetgame();
        clear();
    }
    static void place(float x0, float y0, float x1, float y1) {
        s[0].x = x0;
        s[0].y = y0;
        s[1].x = x1;
        s[1].y = y1;
    }
    static int screen(float world, int32_t centre) {
        return static_cast<int>(std::trunc((static_cast<double>(world) - centre) * zoom + 100));
    }
};

TEST_F(View, CameraCentreAndZoom) {
    struct Case { float x0, y0, x1, y1; int32_t mx, my; double zoom; };
    const Case cases[] = {
        {-150, -150, 150, 150, 0, 0, 130.0 / 300},  // the start of a match
        {10.2f, 5, 10.9f, 5.5f, 10, 5, 1.0},        // less than a unit apart: gd = 0
        {0, 0, 130, 0, 65, 0, 1.0},
        {0, 0, 131, 0, 65, 0, 130.0 / 131},
        {0, 0, 0, 260, 0, 130, 0.5},
        {0, 0, 130.9f, 5, 65, 2, 1.0},              // separations are truncated first
        {-3, -3, 0, 0, -1, -1, 1.0},                // the halved sum truncates toward zero
        {0, 0, 2600, 0, 1300, 0, 0.05},
    };
    for (const Case& c : cases) {
        place(c.x0, c.y0, c.x1, c.y1);
        screenall();
        EXPECT_EQ(mx, c.mx) << c.x1;
        EXPECT_EQ(my, c.my) << c.x1;
        EXPECT_DOUBLE_EQ(zoom, c.zoom) << c.x1;
    }
}

// However far apart, both ships stay inside the arena square: centres within 33..166.
TEST_F(View, BothShipsStayInViewAtAnyDistance) {
    for (float apart : {40000.0f, 10000000.0f}) {
        for (const float dir : {1.0f, -1.0f}) {
            const float cx = 123456.0f * dir, cy = -7777.0f;
            place(cx - apart / 2, cy + apart / 3, cx + apart / 2, cy - apart / 5);
            clear();
            screenall();
            for (const ship& p : s) {
                const int x = screen(p.x, mx), y = screen(p.y, my);
                EXPECT_GE(x, 33) << apart;
                EXPECT_LE(x, 166) << apart;
                EXPECT_GE(y, 33) << apart;
                EXPECT_LE(y, 166) << apart;
            }
            EXPECT_NEAR(zoom, 130.0 / apart, 1e-12);
        }
    }
}

// Length and colour of a bar's fill for its fraction.
TEST(Bars, LengthAndColour) {
    struct Case { float precent; int length; unsigned char colour; };
    const Case cases[] = {
        {2.0f / 1.99f, 50, 175},   // a fresh ship's strength
        {1.0f, 50, 175},
        {0.99999f, 50, 174},       // not snapped, but still full length
        {static_cast<float>(1.0 / 1.99), 26, 172},
        {0.2f, 11, 171},           // 50 * 0.2f is a hair above 10
        {0.19f, 10, 170},          // 9.5 pixels round up
        {0.0f, 0, 170},
        {-0.3f, 0, 170},           // negative strength: empty
    };
    for (const Case& c : cases) {
        clear();
        standbar(300, 70, 170, 50, c.precent);
        int length = 0;
        while (length < 60 && at(300, 70 - length) != 0 && at(300, 70 - length) != 200) ++length;
        EXPECT_EQ(length, c.length) << c.precent;
        if (c.length > 0) {
            for (int i = 0; i < 6; ++i) EXPECT_EQ(at(300 + i, 70 - c.length + 1), c.colour) << c.precent;
            EXPECT_EQ(at(306, 70), 0);
        }
        for (int i = 0; i < 6; ++i) EXPECT_EQ(at(300 + i, 20), 200) << "end mark";
    }
}

TEST(Bars, LyingBarsGrowRightwardUpToTheirEndMark) {
    clear();
    laybar(230, 80, 180, 80, 1.0f);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(at(230, 80 - i), 185);
        EXPECT_EQ(at(309, 80 - i), 185);
        EXPECT_EQ(at(310, 80 - i), 200);
    }
    EXPECT_EQ(at(230, 74), 0);
    clear();
    laybar(230, 90, 190, 80, 0.0f);
    EXPECT_EQ(at(230, 90), 0);
    EXPECT_EQ(at(310, 85), 200);
}

TEST_F(View, FirstFrameOfAMatch) {
    screenall();
    for (int y = 0; y < 200; ++y) EXPECT_EQ(at(200, y), y % 2 == 0 ? 150 : 0) << y;
    // Icons: the turned pictures whole, the fuel bar over their bottom rows.
    for (int r = 0; r < 55; ++r)
        for (int c = 0; c < 60; ++c) {
            ASSERT_EQ(at(220 + c, 20 + r), s[0].curpic[r][c]);
            ASSERT_EQ(at(220 + c, 120 + r), s[1].curpic[r][c]);
        }
    for (int base : {0, 100}) {
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(at(300 + i, base + 21), 175);  // strength full
            EXPECT_EQ(at(300 + i, base + 70), 175);
            EXPECT_EQ(at(300 + i, base + 20), 200);
            EXPECT_EQ(at(230, base + 80 - i), 185);  // fuel full
            EXPECT_EQ(at(309, base + 80 - i), 185);
            EXPECT_EQ(at(310, base + 80 - i), 200);
            EXPECT_EQ(at(230, base + 90 - i), 0);    // no charge
            EXPECT_EQ(at(310, base + 90 - i), 200);
        }
    }
    // At zoom 130/300 the ships sit at (35, 35) and (165, 165), 26 pixels across.
    int32_t x0 = 200, y0 = 200, x1 = -1, y1 = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (at(x, y) != 0) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    EXPECT_GE(x0, 35 - 13);
    EXPECT_LE(x1, 35 + 12);
    EXPECT_GE(y0, 35 - 13);
    EXPECT_LE(y1, 35 + 12);
    int opaque = 0;
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 200; ++x) opaque += at(x, y) != 0;
    EXPECT_GT(opaque, 0);
}

// A shell or blast straddling the arena's edges is cut there; the divider stays.
TEST(Sprites, ShellsAndBlastsAreClippedToTheArena) {
    clear();
    for (int16_t y = 0; y < 200; y += 2) ptrpset(200, y, 150);
    bomb any{};
    any.showblast(199, 0, 1.0);
    any.zoomshow(195, 199, 1.0);
    any.showblast(-5, 100, 1.0);
    for (int y = 0; y < 200; ++y) ASSERT_EQ(at(200, y), y % 2 == 0 ? 150 : 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 201; x < 320; ++x) ASSERT_EQ(at(x, y), 0);
    EXPECT_EQ(at(199, 14), blastpic[29][15]);  // row 29 of the blast, still in the arena
    EXPECT_EQ(at(199, 190), bombpic[1][14]);
    EXPECT_EQ(at(0, 101), blastpic[16][20]);
}

TEST(Sprites, ShellsAtHalfScaleSampleEveryOtherPixel) {
    clear();
    bomb any{};
    any.zoomshow(50, 50, 0.5);
    for (int yy = -5; yy < 5; ++yy)
        for (int xx = -5; xx < 5; ++xx) {
            const unsigned char v = bombpic[2 * yy + 10][2 * xx + 10];
            if (v != 0) { EXPECT_EQ(at(50 + xx, 50 + yy), v); }
        }
    EXPECT_EQ(at(45 - 1, 50), 0);
    EXPECT_EQ(at(55, 50), 0);
}

// The hit test of a ship: the pixels under its square before it draws, blast colours only.
struct HitTest : View {
    void SetUp() override {
        View::SetUp();
        place(0, 0, 500, 0);
        s[0].calcrotate();
    }
    // Draws s[0] at (100, 100) at full scale and says how much strength it lost.
    static float loss() {
        const float before = s[0].damage;
        s[0].zoomshow(100, 100, 1.0);
        return before - s[0].damage;
    }
};

TEST_F(HitTest, ABlastUnderTheSquareAsksOnceAndTheWorldDecides) {
    b[0].fire(10, 10, 2.0f, 0);
    b[0].blast();
    b[0].lon = 1;
    b[1] = b[0];
    // Blast pixels at both far corners of the square, from "both" blasts: one call, b[0]'s.
    ptrpset(70, 70, 141);
    ptrpset(129, 129, 155);
    EXPECT_FLOAT_EQ(loss(), 0.5f);

    // Colours under the square, but the blast 30 units away: asked, and no harm.
    clear();
    b[0].x = 30;
    b[1].on = 0;
    b[1].lon = 0;
    ptrpset(100, 100, 150);
    EXPECT_FLOAT_EQ(loss(), 0.0f);
}

TEST_F(HitTest, OnlyBlastColoursTrigger) {
    b[0].fire(0, 0, 2.0f, 0);
    b[0].blast();
    b[0].lon = 1;
    struct Case { unsigned char colour; int x, y; bool asked; };
    const Case cases[] = {
        {140, 100, 100, false},  // a shell's colours never trigger
        {135, 100, 100, false},
        {141, 100, 100, true},
        {255, 100, 100, true},
        {200, 69, 100, false},   // just outside the square
        {200, 130, 100, false},
        {200, 100, 130, false},
        {200, 70, 129, true},
    };
    for (const Case& c : cases) {
        clear();
        s[0].damage = 2.0f;
        ptrpset(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), c.colour);
        EXPECT_FLOAT_EQ(loss(), c.asked ? 0.5f : 0.0f) << int(c.colour) << " at " << c.x << "," << c.y;
    }
}

TEST_F(HitTest, AShipNeverSeesItsOwnPixels) {
    for (auto& row : s[0].curpic) std::memset(row, 141, sizeof row);  // a picture in blast colours
    b[0].fire(0, 0, 2.0f, 0);
    b[0].blast();
    b[0].lon = 1;
    EXPECT_FLOAT_EQ(loss(), 0.0f);
    EXPECT_EQ(at(70, 70), 141);
}

// Near the buffer's ends a ship's square reads and writes by safepset's rule: the low 16 bits
// of y*320 + x, dropped from 64000 up. Nothing outside the buffer is touched.
TEST_F(HitTest, NearTheBuffersEndsTheSquareFollowsSafepset) {
    for (auto& row : s[0].curpic) std::memset(row, 7, sizeof row);
    b[0].fire(0, 0, 2.0f, 0);
    b[0].blast();
    b[0].lon = 1;
    ptrpset(256, 199, 150);  // where (0, -5) wraps to
    EXPECT_FLOAT_EQ(loss(), 0.0f);  // drawn at (100, 100): not under the square

    clear();
    ptrpset(256, 199, 150);
    const float before = s[0].damage;
    s[0].zoomshow(5, 5, 1.0);
    EXPECT_FLOAT_EQ(before - s[0].damage, 0.5f);
    EXPECT_EQ(at(256, 199), 7);
    EXPECT_EQ(at(0, 0), 7);

    s[0].zoomshow(310, 195, 1.0);   // rows from 200 on are dropped, columns past 319 wrap
    EXPECT_EQ(at(319, 199), 7);
    EXPECT_EQ(at(0, 166), 7);
    // No 16-bit position at all: nothing, however far out.
    for (auto& row : s[0].curpic) std::memset(row, 9, sizeof row);
    s[0].zoomshow(-40000, 0, 1.0);
    s[0].zoomshow(INT32_MAX, INT32_MIN, 1.0);
    s[0].nozoomshow(INT32_MIN, INT32_MAX);
    bomb any{};
    any.showblast(INT32_MAX, INT32_MAX, 1.0);
    for (unsigned char v : scr) ASSERT_NE(v, 9);
}

}  // namespace
