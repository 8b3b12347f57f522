#include "host/present_timing.h"

#include <algorithm>

namespace host {

namespace {

// A present needs this long before a refresh to be shown at it.
constexpr auto lead = std::chrono::milliseconds(1);

}  // namespace

PresentTiming::PresentTiming(Clock::duration refresh, bool waits)
    : refresh_(std::max<Clock::duration>(refresh, std::chrono::milliseconds(1))), waits_(waits) {}

PresentTiming::Clock::time_point PresentTiming::next_refresh(Clock::time_point t) const {
    if (t <= *refreshed_) return *refreshed_;
    const auto periods = (t - *refreshed_ + refresh_ - Clock::duration(1)) / refresh_;
    return *refreshed_ + periods * refresh_;
}

// Until a present has been seen to wait, there is nothing to foretell by: it goes, and tells.
bool PresentTiming::fits(Clock::time_point now, Clock::time_point deadline, Clock::duration slack) const {
    if (!waits_) return !last_end_ || now - *last_end_ >= refresh_;
    if (!refreshed_) return true;
    return next_refresh(now + lead) <= deadline + slack;
}

// A copy passed over is no sign by itself: at 60 Hz one copy in seven has no refresh of its own.
// Such a present holds the machine up to half a refresh, where the refreshes can be foretold.
bool PresentTiming::overdue(Clock::time_point now) const {
    if (!waits_) return !last_end_ || now - *last_end_ >= refresh_;
    if (unshown_ < 2 || (last_end_ && now - *last_end_ < 2 * refresh_)) return false;
    return !refreshed_ || next_refresh(now + lead) - now <= refresh_ / 2;
}

// A present that came back at once found the display ready (or does not wait at all), which
// tells nothing of when it refreshes; one that was held a while came back at a refresh.
void PresentTiming::presented(Clock::time_point start, Clock::time_point end) {
    last_end_ = end;
    unshown_ = 0;
    if (waits_ && end - start >= refresh_ / 4) refreshed_ = end;
}

}  // namespace host
