/*
 * Turns the times of copies and presents into two rates and a spread of intervals. A copy marks
 * the picture as moving; the next present counts its interval if that mark is set and an earlier
 * present still stands, then clears the mark. Times must be handed in as they happen, since a copy
 * after a stop wipes the earlier present.
 */
#include "host/present_stats.h"

#include <algorithm>
#include <cstdio>

namespace host {

double PresentStats::Rate::per_second() const {
    const double seconds = std::chrono::duration<double>(time).count();
    return seconds > 0 ? static_cast<double>(intervals) / seconds : 0.0;
}

void PresentStats::copied(Clock::time_point at) {
    // A gap of exactly stop_ still counts as movement; a longer one adds nothing to the copy rate.
    const bool stopped = last_copy_ && at - *last_copy_ > stop_;
    if (last_copy_ && !stopped) {
        ++copies_.intervals;
        copies_.time += at - *last_copy_;
    }
    // The present after a stop starts a new stretch.
    if (stopped) last_present_.reset();
    moving_ = true;
    last_copy_ = at;
}

void PresentStats::presented(Clock::time_point at) {
    if (last_present_ && moving_) {
        ++presents_.intervals;
        presents_.time += at - *last_present_;
        intervals_.push_back(at - *last_present_);
    }
    last_present_ = at;
    moving_ = false;
}

std::optional<PresentStats::Intervals> PresentStats::intervals() const {
    if (intervals_.empty()) return std::nullopt;
    // Sorting a copy leaves the stored intervals untouched in this const method.
    std::vector<Clock::duration> sorted = intervals_;
    std::sort(sorted.begin(), sorted.end());
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const std::size_t n = sorted.size();
    // With four intervals the median is the mean of sorted[1] and sorted[2].
    const double median = n % 2 ? ms(sorted[n / 2]) : (ms(sorted[n / 2 - 1]) + ms(sorted[n / 2])) / 2;
    return Intervals{ms(sorted.front()), median, ms(sorted.back())};
}

std::string PresentStats::summary() const {
    char line[200];
    std::snprintf(line, sizeof line, "%.1f copies a second, %.1f presents a second", copies_per_second(),
                  presents_per_second());
    std::string text = line;
    if (const auto i = intervals()) {
        std::snprintf(line, sizeof line, "; between presents least %.1f ms, median %.1f ms, most %.1f ms", i->least_ms,
                      i->median_ms, i->most_ms);
        text += line;
    }
    return text;
}

}  // namespace host
