/*
 * Pins down the pixel data of shippic, bombpic and blastpic, in which 0 means transparent. One
 * test runs over all three through Picture and compares their colour sets and opaque counts. The
 * rest check each array by its own shape: a ring formula for the blast, row widths and brightness
 * bounds for the shell, and sample rows, bounding boxes and mirror symmetry for the ship. A change
 * to a picture's pixels will usually need matching changes to the tables here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "game/pictures.h"

namespace {

using namespace zorvane;

// A view of one square picture; pixels points into the picture's own array. at does no range
// check, so r and c must lie in 0 to size - 1.
struct Picture {
    const char* name;
    const unsigned char* pixels;  // row-major
    int size;
    int first_colour, last_colour;  // every colour in between is used, and no other
    int opaque;
    unsigned char at(int r, int c) const { return pixels[r * size + c]; }
};

const Picture ship{"shippic", &shippic[0][0], 40, 1, 91, 840};
const Picture shell{"bombpic", &bombpic[0][0], 20, 101, 135, 316};
const Picture blast{"blastpic", &blastpic[0][0], 30, 141, 155, 705};

TEST(Pictures, UseExactlyTheirColourRangesAndOpaqueCounts) {
    for (const Picture& p : {ship, shell, blast}) {
        std::set<int> used;
        int opaque = 0;
        for (int r = 0; r < p.size; ++r)
            for (int c = 0; c < p.size; ++c)
                if (const int v = p.at(r, c)) {
                    used.insert(v);
                    ++opaque;
                }
        std::set<int> wanted;
        for (int v = p.first_colour; v <= p.last_colour; ++v) wanted.insert(v);
        // Comparing whole sets catches a missing shade as well as a stray one.
        EXPECT_EQ(used, wanted) << p.name;
        EXPECT_EQ(opaque, p.opaque) << p.name;
    }
}

// ---- blastpic ----------------------------------------------------------------------------------

constexpr int blast_half_width[30] = {3,  6,  8,  9,  10, 11, 12, 13, 13, 14, 14, 14, 15, 15, 15,
                                      15, 15, 15, 15, 14, 14, 14, 13, 13, 12, 11, 10, 9,  7,  4};

// Square root rounded down, found by counting up: 205 gives 14, since 14 * 14 = 196 and 15 * 15 =
// 225. Integer arithmetic keeps the ring borders exact.
int isqrt(int n) {
    int s = 0;
    while ((s + 1) * (s + 1) <= n) ++s;
    return s;
}

TEST(Blastpic, EveryPixelFollowsTheRingRule) {
    for (int r = 0; r < 30; ++r) {
        for (int c = 0; c < 30; ++c) {
            const int h = blast_half_width[r];
            // The centre pixel, row 14 column 15, is a hole. At distance 0 the formula would give
            // 140, just below the blast's first colour.
            const bool inside = c >= 15 - h && c <= 14 + h && !(r == 14 && c == 15);
            const int d2 = (c - 15) * (c - 15) + (r - 14) * (r - 14);
            // Row 0, column 12 is 3 across and 14 up from the centre, so d2 is 205 and the colour
            // is 140 + 14 = 154.
            EXPECT_EQ(blastpic[r][c], inside ? 140 + isqrt(d2) : 0) << "row " << r << " column " << c;
        }
    }
}

std::vector<int> row_of(const Picture& p, int r) {
    std::vector<int> row;
    for (int c = 0; c < p.size; ++c) row.push_back(p.at(r, c));
    return row;
}

TEST(Blastpic, CentreRowAndEndRows) {
    std::vector<int> centre;
    // Columns 0 to 14 count down from 155 to 141, column 15 is the hole, and columns 16 to 29
    // climb to 154. The row ends one ring short on the right because the centre lies right of the
    // middle.
    for (int v = 155; v >= 141; --v) centre.push_back(v);
    centre.push_back(0);
    for (int v = 141; v <= 154; ++v) centre.push_back(v);
    EXPECT_EQ(row_of(blast, 14), centre);

    std::vector<int> top(30, 0), bottom(30, 0);
    for (int c = 12; c <= 17; ++c) top[c] = 154;
    for (int c = 11; c <= 18; ++c) bottom[c] = 155;
    EXPECT_EQ(row_of(blast, 0), top);
    EXPECT_EQ(row_of(blast, 29), bottom);
}

// ---- bombpic -----------------------------------------------------------------------------------

constexpr int shell_half_width[20] = {3, 5, 7, 8, 8, 9, 9, 10, 10, 10, 10, 10, 10, 9, 9, 8, 8, 7, 5, 3};

TEST(Bombpic, IsADiscWithItsTellingRows) {
    for (int r = 0; r < 20; ++r) {
        const int k = shell_half_width[r];
        for (int c = 0; c < 20; ++c)
            EXPECT_EQ(bombpic[r][c] != 0, c >= 10 - k && c <= 9 + k) << "row " << r << " column " << c;
    }
    const std::vector<int> top = {104, 102, 101, 103, 101, 102};
    const std::vector<int> bottom = {132, 134, 133, 135, 133, 134};
    // Row 0 has k = 3 and so covers columns 7 to 12; the second pointer is one past the last pixel
    // wanted.
    EXPECT_EQ(std::vector<int>(&bombpic[0][7], &bombpic[0][13]), top);
    EXPECT_EQ(std::vector<int>(&bombpic[19][7], &bombpic[19][13]), bottom);
}

// Highest colour in a block of bombpic; both ends of each range are included.
int max_in(int r0, int r1, int c0, int c1) {
    int m = 0;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) m = std::max(m, int(bombpic[r][c]));
    return m;
}

TEST(Bombpic, DarkTopBrightBottomBrightArcDarkerMiddle) {
    for (int r = 0; r < 20; ++r) {
        for (int c = 0; c < 20; ++c) {
            const int v = bombpic[r][c];
            // Transparent corners are skipped, as their 0 would fail the lower bound for the
            // bottom rows.
            if (!v) continue;
            if (r <= 4) {
                EXPECT_LE(v, 110) << "row " << r << " column " << c;
            }
            if (r >= 15) {
                EXPECT_GE(v, 126) << "row " << r << " column " << c;
            }
        }
    }
    EXPECT_EQ(max_in(5, 8, 0, 19), 135);
    // The middle of rows 9 to 14 stays darker than the arc above it and the glow below it.
    EXPECT_LT(max_in(9, 14, 7, 12), 126);
}

// ---- shippic -----------------------------------------------------------------------------------

struct TellingRow {
    int row, first_column;
    std::vector<int> values;  // all other columns of the row are 0
};

TEST(Shippic, TellingRows) {
    const TellingRow rows[] = {
        {0, 15, {1, 1, 2, 4, 2, 4, 2}},
        {39, 15, {1, 2, 2, 4, 2, 4, 2}},
        {19, 9, {16, 20, 20, 25, 46, 64, 69, 64, 69, 69, 69, 69, 69, 69, 73, 73,
                 80, 85, 87, 88, 84, 74, 57, 48, 48, 28, 16, 16, 16, 10, 1}},
        {20, 9, {14, 16, 16, 25, 45, 63, 63, 69, 64, 69, 64, 69, 64, 69, 64, 69,
                 88, 88, 88, 88, 81, 65, 57, 47, 37, 28, 18, 13, 16, 13, 1}},
    };
    for (const TellingRow& t : rows) {
        std::vector<int> want(40, 0);
        // first_column plus the number of values must not pass 40. The two middle rows start at
        // column 9 with 31 values and so end exactly at column 39.
        for (std::size_t i = 0; i < t.values.size(); ++i) want[t.first_column + i] = t.values[i];
        EXPECT_EQ(row_of(ship, t.row), want) << "row " << t.row;
    }
}

// A rectangle of rows and columns with all four edges inside it.
struct Box {
    int r0, r1, c0, c1;
    bool holds(int r, int c) const { return r >= r0 && r <= r1 && c >= c0 && c <= c1; }
};

bool in_any(std::initializer_list<Box> boxes, int r, int c) {
    for (const Box& b : boxes)
        if (b.holds(r, c)) return true;
    return false;
}

TEST(Shippic, ShadesStayInTheirRegions) {
    for (int r = 0; r < 40; ++r) {
        for (int c = 0; c < 40; ++c) {
            const int v = shippic[r][c];
            // The check runs one way: these shades may not appear outside the box, but other
            // shades may appear inside it. Values from 1 to 29 are not restricted.
            if (v >= 30 && v <= 88) {
                EXPECT_TRUE(in_any({{15, 28, 13, 33}}, r, c)) << "bright " << v << " at " << r << "," << c;
            }
            if (v >= 89) {
                EXPECT_TRUE(in_any({{1, 3, 8, 16}, {36, 38, 8, 16}}, r, c))
                    << "orange " << v << " at " << r << "," << c;
            }
        }
    }
}

TEST(Shippic, HullPodsAndWingsMakeTheWholeOutline) {
    const Box hull{13, 26, 6, 39};
    const Box upper_pod{0, 15, 8, 28}, lower_pod{24, 39, 8, 28};  // rear ends included
    const Box upper_wing{3, 12, 0, 14}, lower_wing{27, 36, 0, 14};
    // Starts beyond the last column, so a hull without pixels would leave 40 and fail the check
    // below.
    int hull_rear = 40;
    for (int r = 0; r < 40; ++r) {
        for (int c = 0; c < 40; ++c) {
            if (!shippic[r][c]) continue;
            EXPECT_TRUE(in_any({hull, upper_pod, lower_pod, upper_wing, lower_wing}, r, c)) << r << "," << c;
            // The pods overlap the hull box in some rows but start at column 8, so a result of 6
            // can only come from the hull itself.
            if (hull.holds(r, c)) hull_rear = std::min(hull_rear, c);
        }
    }
    EXPECT_EQ(hull_rear, 6);
    // The nose tip is the last column, and the wings sweep back to the first.
    for (int r = 0; r < 40; ++r) {
        EXPECT_EQ(shippic[r][39] != 0, r == 19 || r == 20) << "row " << r;
        EXPECT_EQ(shippic[r][0] != 0, upper_wing.holds(r, 0) || lower_wing.holds(r, 0)) << "row " << r;
    }
}

TEST(Shippic, OutlineMirrorsAcrossTheMiddleButForTenPlaces) {
    int lone = 0;
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c)
            if (shippic[r][c] && !shippic[39 - r][c]) ++lone;
    EXPECT_EQ(lone, 10);
}

}  // namespace
