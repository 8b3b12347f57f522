// The window's presents in step with a display that shows a present at its next refresh, under
// the pacer's clock: a model of the window host's loop with the time handed in.
#include "host/pacer.h"
#include "host/present_stats.h"
#include "host/present_timing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// A display refreshing `hz` times a second from time zero: a present waits for the first refresh
// after it has drawn (which takes `draw`).
struct Display {
    Clock::duration period;
    Clock::duration draw = microseconds(300);
    Clock::time_point present(Clock::time_point start) const {
        const auto ready = start + draw - Clock::time_point{};
        return Clock::time_point{} + ((ready + period - Clock::duration(1)) / period) * period;
    }
};

Clock::duration period_of(double hz) { return duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz)); }

struct Paced {
    PresentStats stats;
    Clock::duration late{};  // the latest a copy came after its slot
};

// The machine copies at 70 a second: it computes a frame (which takes `frame`), waits for the
// copy's slot and copies. The window presents the newest copy when it is overdue, and in each
// wait for a slot when the present would be over in time.
Paced run(double hz, Clock::duration frame, int copies = 700) {
    const Display display{period_of(hz)};
    Pacer pacer(70);
    PresentTiming timing(display.period, true);
    Paced r;
    Clock::time_point now{};
    auto present = [&] {
        const auto end = display.present(now);
        timing.presented(now, end);
        r.stats.presented(end);
        now = end;
    };
    for (int i = 0; i < copies; ++i) {
        now += frame;
        if (const auto slot = pacer.next_slot()) {
            if (timing.fits(now, *slot, pacer.tolerance() * 3 / 4)) present();
            // The first present has nothing to foretell the refreshes by: it may come back late.
            if (i > 2) r.late = std::max(r.late, now - *slot);
            now = std::max(now, *slot);
        }
        pacer.copied(now);
        r.stats.copied(now);
        timing.copied();
        if (timing.overdue(now)) present();
    }
    return r;
}

TEST(PresentTiming, EachRefreshShowsTheNewestCopyAndTheMachineKeepsItsPace) {
    const struct {
        double hz;
        double presents_per_second, least_ms, median_ms, most_ms;
    } cases[] = {
        // Every refresh a present: one copy in seven is never shown.
        {60, 60, 16.7, 16.7, 16.7},
        // Every copy a present, at the first refresh after it: two refreshes apart, now and then three.
        {144, 70, 13.9, 13.9, 20.8},
        // A display as fast as the pace: every copy at a refresh of its own.
        {70, 70, 14.3, 14.3, 14.3},
    };
    for (const auto& c : cases)
        for (const auto frame : {microseconds(20), microseconds(400)}) {
            const Paced r = run(c.hz, frame);
            EXPECT_NEAR(r.stats.copies_per_second(), 70, 0.05) << c.hz << " Hz";
            EXPECT_LT(r.late, milliseconds(2)) << c.hz << " Hz: a copy later than the pacer keeps to";
            EXPECT_NEAR(r.stats.presents_per_second(), c.presents_per_second, 0.5) << c.hz << " Hz";
            const auto i = r.stats.intervals();
            ASSERT_TRUE(i) << c.hz << " Hz";
            EXPECT_NEAR(i->least_ms, c.least_ms, 0.1) << c.hz << " Hz";
            EXPECT_NEAR(i->median_ms, c.median_ms, 0.1) << c.hz << " Hz";
            EXPECT_NEAR(i->most_ms, c.most_ms, 0.1) << c.hz << " Hz";
        }
}

// Its waits for the slot come too late for any present to fit: the pictures are shown as they
// pile up, by presents that wait half a refresh at most.
TEST(PresentTiming, AMachineSlowerThanItsPaceIsStillShown) {
    const Paced r = run(60, milliseconds(30), 300);
    EXPECT_GT(r.stats.copies_per_second(), 0.9 * 1000.0 / 30);
    EXPECT_GT(r.stats.presents_per_second(), 8);
    ASSERT_TRUE(r.stats.intervals());
    EXPECT_LE(r.stats.intervals()->most_ms, 200);
}

TEST(PresentTiming, UntilAPresentHasWaitedNothingIsForetold) {
    const Clock::time_point t{};
    PresentTiming timing(period_of(60), true);
    EXPECT_TRUE(timing.fits(t, t, {}));
    timing.copied();
    EXPECT_FALSE(timing.overdue(t)) << "one copy waiting is no sign";
    timing.copied();
    EXPECT_TRUE(timing.overdue(t)) << "nothing presented yet";
    timing.presented(t, t + microseconds(200));  // came back at once: no refresh seen
    EXPECT_TRUE(timing.fits(t + milliseconds(1), t + milliseconds(1), {}));
    timing.presented(t + milliseconds(1), t + milliseconds(10));  // held: a refresh at 10 ms
    EXPECT_FALSE(timing.fits(t + milliseconds(11), t + milliseconds(20), milliseconds(1)));  // next at 26.7
    EXPECT_TRUE(timing.fits(t + milliseconds(11), t + milliseconds(26), milliseconds(1)));
    EXPECT_FALSE(timing.fits(t + milliseconds(26), t + milliseconds(40), {})) << "too close to catch: 43.3";
}

TEST(PresentTiming, WithoutWaitingForTheDisplayAtMostOneAPresentARefresh) {
    const Clock::time_point t{};
    PresentTiming timing(period_of(60), false);
    EXPECT_TRUE(timing.overdue(t));
    timing.presented(t, t);
    EXPECT_FALSE(timing.overdue(t + milliseconds(16)));
    EXPECT_FALSE(timing.fits(t + milliseconds(16), t + milliseconds(100), {}));
    EXPECT_TRUE(timing.overdue(t + milliseconds(17)));
    EXPECT_TRUE(timing.fits(t + milliseconds(17), t + milliseconds(17), {}));
}

// Only the moving picture counts: the title waiting a second for a key is no judder.
TEST(PresentStats, StopsOfTheMachineAreLeftOut) {
    PresentStats stats;
    const Clock::time_point t{};
    for (int i = 0; i < 10; ++i) {
        stats.copied(t + milliseconds(10 * i));
        stats.presented(t + milliseconds(10 * i + 1));
    }
    stats.presented(t + milliseconds(500));  // an expose while the machine stands: no copy since
    for (int i = 0; i < 5; ++i) {            // a second later the machine goes on, presents 20 ms apart
        stats.copied(t + milliseconds(1100 + 10 * i));
        if (i % 2 == 0) stats.presented(t + milliseconds(1102 + 10 * i));
    }
    EXPECT_NEAR(stats.copies_per_second(), 100, 0.01);
    EXPECT_NEAR(stats.presents_per_second(), 11.0 / 0.13, 0.01);  // 9 intervals of 10 ms, 2 of 20
    const auto i = stats.intervals();
    ASSERT_TRUE(i);
    EXPECT_DOUBLE_EQ(i->least_ms, 10);
    EXPECT_DOUBLE_EQ(i->median_ms, 10);
    EXPECT_DOUBLE_EQ(i->most_ms, 20);
    EXPECT_EQ(stats.summary(),
              "100.0 copies a second, 84.6 presents a second; between presents least 10.0 ms, median 10.0 ms, most 20.0 ms");
    EXPECT_EQ(PresentStats().summary(), "0.0 copies a second, 0.0 presents a second");
}

}  // namespace
}  // namespace host
