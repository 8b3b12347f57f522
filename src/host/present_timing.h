// When the picture may go to a display that shows it at its next refresh, so that each refresh
// shows the newest copy and a present that waits for the refresh never holds the machine back.
// The refreshes are foretold from the presents that waited for one; the time is handed in, so
// the rules can be checked without a display.
#pragma once

#include <chrono>
#include <optional>

namespace host {

class PresentTiming {
public:
    using Clock = std::chrono::steady_clock;

    // `refresh`: the display's period. `waits`: whether a present waits for the refresh (vsync);
    // a display that does not is given at most a present a refresh.
    PresentTiming(Clock::duration refresh, bool waits);
    Clock::duration refresh() const { return refresh_; }
    // Whether a present begun at `now` would be over by `deadline`, or late by `slack` at most.
    bool fits(Clock::time_point now, Clock::time_point deadline, Clock::duration slack) const;
    // The machine copied a new picture.
    void copied() { ++unshown_; }
    // Whether the pictures have gone without a present so long that the newest goes at once,
    // fitting or not: a machine busier than its pace never waits long enough for one to fit.
    // Without a pace, presents that do not wait go so, at most one a refresh.
    bool overdue(Clock::time_point now) const;
    // A present began at `start` and came back at `end`.
    void presented(Clock::time_point start, Clock::time_point end);

private:
    Clock::duration refresh_;
    bool waits_;
    std::optional<Clock::time_point> refreshed_;  // the end of a present that waited: a refresh
    std::optional<Clock::time_point> last_end_;
    int unshown_ = 0;  // copies since the last present
    Clock::time_point next_refresh(Clock::time_point t) const;
};

}  // namespace host
