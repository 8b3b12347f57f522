// The pace of video memory in real time: when the next whole-screen copy may be shown. The time
// is handed in, so the rules can be checked without waiting for a clock.
#pragma once

#include <chrono>
#include <optional>

namespace host {

class Pacer {
public:
    using Clock = std::chrono::steady_clock;

    // How punctual the host's timers are. A browser's wake a sleeping page several milliseconds
    // late whenever the device is slow or busy, so that keeping to the schedule only through a
    // small lateness would slow the game down with the device.
    enum class Timers { punctual, late };

    // `speed`: copies a second; 0 for no pace.
    explicit Pacer(double speed, Timers timers = Timers::punctual);
    // The real time between copies; zero without a pace.
    Clock::duration period() const { return period_; }
    // How late a copy may be and still keep to the schedule: a quarter period, 2 ms at most;
    // a whole period with late timers (the copy after a late one then comes at once, but never
    // more than one).
    Clock::duration tolerance() const;
    // When the next copy's slot begins; none when a copy may come at once.
    std::optional<Clock::time_point> next_slot() const;
    // A copy was made at `now`.
    void copied(Clock::time_point now);

private:
    Clock::duration period_{0};
    Timers timers_ = Timers::punctual;
    std::optional<Clock::time_point> last_;
};

}  // namespace host
