/*
 * Checks how wait_in_real_time turns a wait of the machine into sleep on the host, using a host
 * whose clock moves only when it is told to sleep. Each case sets that clock and the moment a key
 * arrives, makes the call, and then compares the machine time returned and the host time slept. No
 * real time passes, so the results can be compared exactly.
 */
#include "host/real_time_wait.h"

#include <gtest/gtest.h>

#include <optional>

namespace host {
namespace {

using std::chrono::milliseconds;
using Clock = RealTime::Clock;

// A host whose clock moves only as it sleeps, and whose key arrives at a chosen time.
struct Sleeper final : RealTime {
    Clock::time_point clock{};
    // Empty means that no key ever comes. Nothing here takes the key away, so once the clock
    // reaches it, it stays waiting.
    std::optional<Clock::time_point> key_at;
    int sleeps = 0, shown = 0;
    Clock::time_point now() const override { return clock; }
    bool keys_waiting() const override { return key_at && *key_at <= clock; }
    bool sleep_until(Clock::time_point deadline) override {
        ++sleeps;
        // A key at the very deadline does not count as an interruption: the sleep then returns
        // false, as if it had run out. The max keeps the clock from going back when the key or the
        // deadline is already past.
        if (key_at && *key_at < deadline) {
            clock = std::max(clock, *key_at);
            return true;
        }
        clock = std::max(clock, deadline);
        return false;
    }
    void before_sleeping() override { ++shown; }
};

constexpr int64_t ms = 1'000'000;

TEST(RealTimeWait, EachKindLastsItsTimeAndAKeyEndsItEarly) {
    // The wait begins at machine time 1000 ms, so a delay until 1030 ms sleeps 30 ms, and a key
    // after 12 ms ends it at 1012 ms.
    const pc::BusPoint at{pc::BusKind::wait, 5, 1000 * ms, 40};
    const struct {
        const char* what;
        pc::WaitKind kind;
        int64_t until_ns;
        std::optional<int> key_after_ms;  // real time from the wait's start
        int64_t reached;
        int slept_ms;
    } cases[] = {
        {"a delay lasts its length", pc::WaitKind::delay, 1030 * ms, {}, 1030 * ms, 30},
        {"a key ends a delay when it comes", pc::WaitKind::delay, 1030 * ms, 12, 1012 * ms, 12},
        {"a delay already over waits not at all", pc::WaitKind::delay, 1000 * ms, {}, 1000 * ms, 0},
        {"a key before the wait ends it at once", pc::WaitKind::delay, 1030 * ms, 0, 1000 * ms, 0},
        {"a wait for a key lasts a slice, in which machine time stands still", pc::WaitKind::input, 0, {}, 1000 * ms, 250},
        {"and ends with the key", pc::WaitKind::input, 0, 3, 1000 * ms, 3},
        {"a day at the most", pc::WaitKind::delay, 1000 * ms + 3 * 86'400'000 * ms, {}, 1000 * ms + 86'400'000 * ms, 86'400'000},
    };
    for (const auto& c : cases) {
        Sleeper s;
        // Starting away from the clock's zero makes a mix-up of absolute and elapsed time show.
        s.clock = Clock::time_point{} + milliseconds(5000);
        const auto start = s.clock;
        if (c.key_after_ms) s.key_at = start + milliseconds(*c.key_after_ms);
        const Pacer unpaced(0);
        EXPECT_EQ(wait_in_real_time(s, unpaced, c.kind, at, c.until_ns, milliseconds(250)), c.reached) << c.what;
        EXPECT_EQ(s.clock - start, milliseconds(c.slept_ms)) << c.what;
        // An empty optional does not equal 0, so even the delay already over expects one showing.
        // Only the key that is there at the start expects none.
        EXPECT_EQ(s.shown, c.key_after_ms == 0 ? 0 : 1) << c.what << ": the screen is shown before sleeping";
    }
}

TEST(RealTimeWait, APacedCopyWaitsForItsSlot) {
    const pc::BusPoint at{pc::BusKind::copy, 5, 1000 * ms, 40};
    Pacer pacer(50);  // a slot every 20 ms
    Sleeper s;
    s.clock = Clock::time_point{} + milliseconds(5000);
    // The last copy was at 4995 ms, which puts the next slot at 5015 ms: 15 ms from now, hence
    // machine time 1015.
    pacer.copied(s.clock - milliseconds(5));
    EXPECT_EQ(wait_in_real_time(s, pacer, pc::WaitKind::pace, at, 1015 * ms, milliseconds(250)), 1015 * ms);
    EXPECT_EQ(s.clock, Clock::time_point{} + milliseconds(5015)) << "the slot, 20 ms after the last copy";
    // Woken by a key before the slot: short of the slot, so that the machine asks again.
    s.key_at = s.clock + milliseconds(4);
    // The clock stands at 5015 ms, the key comes at 5019 and the slot at 5035. Four milliseconds
    // are slept, and they are added to the unchanged start of 1000 ms.
    pacer.copied(s.clock);
    EXPECT_EQ(wait_in_real_time(s, pacer, pc::WaitKind::pace, at, 1020 * ms, milliseconds(250)), 1004 * ms);
    // Without a pace a copy never waits.
    Sleeper none;
    EXPECT_EQ(wait_in_real_time(none, Pacer(0), pc::WaitKind::pace, at, 1020 * ms, milliseconds(250)), 1020 * ms);
    EXPECT_EQ(none.sleeps, 0);
}

}  // namespace
}  // namespace host
