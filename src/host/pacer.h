// The pace of video memory in real time: when the next whole-screen copy may be shown. The time
// is handed in, so the rules can be checked without waiting for a clock.
#pragma once

#include <chrono>
#include <optional>

namespace host {

class Pacer {
public:
    using Clock = std::chrono::steady_clock;

    // `speed`: copies a second; 0 for no pace.
    explicit Pacer(double speed);
    // The real time between copies; zero without a pace.
    Clock::duration period() const { return period_; }
    // How late a copy may be and still keep to the schedule.
    Clock::duration tolerance() const;
    // When the next copy's slot begins; none when a copy may come at once.
    std::optional<Clock::time_point> next_slot() const;
    // A copy was made at `now`.
    void copied(Clock::time_point now);

private:
    Clock::duration period_{0};
    std::optional<Clock::time_point> last_;
};

}  // namespace host
