// --stats: how often the machine copied its screen and the window presented it, and the time
// between presents (least, median, most), so that judder can be measured. Only the moving
// picture counts: where the machine stopped copying for a while (a delay, a program waiting for
// a key, a pause) the time until it copies again is left out, and so is a present's interval
// that holds such a stop or no copy at all.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

class PresentStats {
public:
    using Clock = std::chrono::steady_clock;
    // Copies further apart than `stop` are a stop.
    explicit PresentStats(Clock::duration stop = std::chrono::milliseconds(100)) : stop_(stop) {}
    void copied(Clock::time_point at);
    void presented(Clock::time_point at);

    double copies_per_second() const { return copies_.per_second(); }
    double presents_per_second() const { return presents_.per_second(); }
    struct Intervals {
        double least_ms, median_ms, most_ms;
    };
    // None before two presents with the picture moving between them.
    std::optional<Intervals> intervals() const;
    // One line: "70.0 copies a second, 60.0 presents a second; between presents least 16.6 ms,
    // median 16.7 ms, most 16.9 ms".
    std::string summary() const;

private:
    struct Rate {
        uint64_t intervals = 0;
        Clock::duration time{};
        double per_second() const;
    };
    Clock::duration stop_;
    Rate copies_, presents_;
    std::optional<Clock::time_point> last_copy_, last_present_;
    bool moving_ = false;  // copies came, none after a stop, since the last present
    std::vector<Clock::duration> intervals_;
};

}  // namespace host
