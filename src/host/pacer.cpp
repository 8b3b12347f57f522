#include "host/pacer.h"

#include <algorithm>
#include <cstdint>

namespace host {

namespace {
constexpr int64_t longest_period_ns = 1'000'000'000'000;  // one copy in about 17 minutes
}

Pacer::Pacer(double speed, Timers timers) : timers_(timers) {
    if (speed <= 0) return;
    const double ns = 1e9 / speed;
    period_ = std::chrono::nanoseconds(ns >= 1.0 ? (ns < 1e12 ? static_cast<int64_t>(ns) : longest_period_ns) : 1);
}

std::optional<Pacer::Clock::time_point> Pacer::next_slot() const {
    if (period_.count() == 0 || !last_) return std::nullopt;
    return *last_ + period_;
}

Pacer::Clock::duration Pacer::tolerance() const {
    if (timers_ == Timers::late) return period_;
    return std::min<Clock::duration>(period_ / 4, std::chrono::milliseconds(2));
}

// Copies keep to their schedule while they are only a little late, so that waking up late does
// not slow the pace; a copy later than that starts a new schedule, so that a slow stretch is not
// made up by a burst. A copy made before even the slot of the one before did not wait for its
// own (a machine catching up at full speed): it starts a new schedule too, or the schedule would
// run ahead of the clock by all the copies of the burst, and the first paced copy wait that long.
void Pacer::copied(Clock::time_point now) {
    if (period_.count() == 0) return;
    if (!last_ || now > *last_ + period_ + tolerance() || now < *last_)
        last_ = now;
    else
        last_ = *last_ + period_;
}

}  // namespace host
