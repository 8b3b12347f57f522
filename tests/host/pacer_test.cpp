/*
 * Hands the pacer made-up copy times and checks the slot it gives for the next copy, so nothing
 * sleeps. Each table row gets a fresh Pacer and reports its copies in order, because a slot can
 * depend on the copies before it. Speeds are copies a second, and slots must match to the
 * nanosecond.
 */
#include "host/pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

struct PaceCase {
    const char* what;
    double speed;
    Pacer::Timers timers;
    std::vector<int64_t> copies_us;    // when each copy was made, from the start
    std::vector<int64_t> next_slot_ns;  // the next slot after each copy, from the start; -1: none
};

TEST(Pacer, KeepsToItsScheduleUnlessACopyIsFarLate) {
    constexpr auto punctual = Pacer::Timers::punctual, late = Pacer::Timers::late;
    // At 70 a second the period is 14,285,714 ns. A copy at 15 ms is 0.7 ms behind its slot, so
    // the next slot stays at 28.57 ms; one at 40 ms is 11.4 ms behind, so the next is a full
    // period after it, at 54.29 ms.
    const PaceCase cases[] = {
        {"no pace", 0, punctual, {0, 5, 10}, {-1, -1, -1}},
        {"on time", 70, punctual, {0, 14286, 28572}, {14'285'714, 28'571'428, 42'857'142}},
        {"a little late stays on schedule, far late starts anew", 70, punctual, {0, 15000, 40000},
         {14'285'714, 28'571'428, 54'285'714}},
        {"the tolerance is a quarter period when that is less than 2 ms", 1000, punctual, {0, 1200, 2300},
         {1'000'000, 2'000'000, 3'300'000}},
        {"early copies keep the schedule too", 70, punctual, {0, 1000}, {14'285'714, 28'571'428}},
        {"a burst of copies that waited for no slot keeps the schedule at most a period ahead", 70, punctual,
         {0, 1000, 2000, 3000}, {14'285'714, 28'571'428, 16'285'714, 30'571'428}},
        {"with late timers 5 ms late stays on schedule", 70, late, {0, 19286, 34000},
         {14'285'714, 28'571'428, 42'857'142}},
        {"with late timers a copy up to a period late stays on schedule, later starts anew", 70, late,
         {0, 28000, 30000, 61000}, {14'285'714, 28'571'428, 42'857'142, 75'285'714}},
    };
    for (const auto& c : cases) {
        Pacer pacer(c.speed, c.timers);
        const Pacer::Clock::time_point start{};
        EXPECT_FALSE(pacer.next_slot()) << c.what << ": before the first copy";
        for (std::size_t i = 0; i < c.copies_us.size(); ++i) {
            pacer.copied(start + microseconds(c.copies_us[i]));
            const auto slot = pacer.next_slot();
            if (c.next_slot_ns[i] < 0) {
                EXPECT_FALSE(slot) << c.what << ", copy " << i;
            } else {
                // Ends the whole test on an empty slot, since the next line dereferences it.
                ASSERT_TRUE(slot) << c.what << ", copy " << i;
                EXPECT_EQ((*slot - start).count(), nanoseconds(c.next_slot_ns[i]).count()) << c.what << ", copy " << i;
            }
        }
    }
}

// 1e-9 copies a second would make a period of 1e18 ns, but it is held to 1e12; speed 0 gives a
// period of 0.
TEST(Pacer, PeriodsStayInRange) {
    EXPECT_EQ(Pacer(1e6).period(), nanoseconds(1000));
    EXPECT_EQ(Pacer(1e-9).period(), nanoseconds(1'000'000'000'000));  // at most one copy in 17 minutes
    EXPECT_EQ(Pacer(0).period().count(), 0);
}

}  // namespace
}  // namespace host
