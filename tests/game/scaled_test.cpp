#include <gtest/gtest.h>

#include <cmath>

#include "game/scaled.h"

namespace {

using namespace zorvane;

TEST(ScaledSpan, OffsetsForEachPictureAndScale) {
    struct Case { int h; double zoom; int first, last; };
    const Case cases[] = {
        {10, 1.0, -10, 9},  {15, 1.0, -15, 14}, {30, 1.0, -30, 29},
        {10, 0.5, -5, 4},   {15, 0.5, -7, 7},   {30, 0.5, -15, 14},
        {10, 0.05, 0, 0},   {15, 0.05, 0, 0},   {30, 0.05, -1, 1},  // a ship stays 3 by 3
    };
    for (const Case& c : cases) {
        const scaled_span sp = span_of(c.h, c.zoom);
        EXPECT_EQ(sp.first, c.first) << c.h << " at " << c.zoom;
        EXPECT_EQ(sp.first + sp.count - 1, c.last) << c.h << " at " << c.zoom;
    }
    EXPECT_EQ(span_of(10, 0.05).source[0], 10);  // the single pixel is the picture's centre
    EXPECT_EQ(span_of(15, 0.05).source[0], 15);
}

void expect_inside(int h, double zoom) {
    const scaled_span sp = span_of(h, zoom);
    ASSERT_LE(sp.count, 2 * h) << h << " at " << zoom;
    for (int i = 0; i < sp.count; ++i) {
        ASSERT_GE(sp.source[i], 0) << h << " at " << zoom;
        ASSERT_LE(sp.source[i], 2 * h - 1) << h << " at " << zoom;
    }
}

// The last offset, divided back by zoom, rounds to exactly h: the index would be 2h.
bool rounds_out(int h, double zoom) {
    const scaled_span sp = span_of(h, zoom);
    const int last = sp.first + sp.count - 1;
    return static_cast<int>(last / zoom + h) == 2 * h;
}

// Source indices stay inside the picture at every scale the camera makes (130 / gd), and at
// the scales just above k / h, where the division does round the last offset out.
TEST(ScaledSpan, SourceIndicesStayInsideThePictureAtTheEnds) {
    for (int h : {10, 15, 30})
        for (int gd = 130; gd < 100000; ++gd) expect_inside(h, 130.0 / gd);
    int rounded_out = 0;
    for (int h : {10, 15, 30})
        for (int k = 1; k <= h; ++k) {
            const double zoom = std::nextafter(static_cast<double>(k) / h, 2.0);
            if (zoom > 1.0) continue;
            expect_inside(h, zoom);
            rounded_out += rounds_out(h, zoom);
        }
    EXPECT_GT(rounded_out, 0);  // the guard is not idle
}

}  // namespace
