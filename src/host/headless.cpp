#include "headless.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "png.h"
#include "run_end.h"  // stamps

namespace host {

namespace {

std::string frame_name(uint64_t copies) {
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(copies));
    return name;
}

}  // namespace

bool HeadlessHost::start(const Options& options, std::string& error) {
    options_ = options;
    events_.clear();
    next_ = 0;
    release_next_ = false;
    if (!options_.input.empty() && !load_key_script(options_.input, events_, error)) return false;
    if (!options_.shots_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options_.shots_dir, ec);
        if (ec) {
            error = "cannot make the shots folder \"" + options_.shots_dir + "\": " + ec.message();
            return false;
        }
    }
    return true;
}

bool HeadlessHost::due(const KeyEvent& e, const pc::BusPoint& at) const { return stamp_reached(e.stamp, at); }

void HeadlessHost::pump(const pc::BusPoint& at, pc::KeySink& keys) {
    // File order is delivery order: an event waits for every one before it, whatever its stamp.
    while (next_ < events_.size() && (release_next_ || due(events_[next_], at))) {
        release_next_ = false;
        for (const uint8_t b : events_[next_].bytes) keys.key_byte(b);
        ++next_;
    }
}

int64_t HeadlessHost::wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) {
    const bool open_wait = kind == pc::WaitKind::input;
    int64_t to = until_ns;
    if (release_next_) {
        to = at.time_ns;
    } else if (next_ < events_.size()) {
        const Stamp& s = events_[next_].stamp;
        if (s.kind == Stamp::ms) {
            to = std::min(until_ns, stamp_ns(s.value));
        } else if (s.kind == Stamp::steps) {
            // Only bus points move the step on: a wait comes back at once to make the next one
            // when that is the key's, and an open wait always does.
            if (open_wait || at.step + 1 >= stamp_count(s.value)) to = at.time_ns;
        } else if (open_wait) {
            // While the program halts or reads the console no copy can come: the key is due now.
            release_next_ = true;
            to = at.time_ns;
        }
    } else if (open_wait && until_ns == pc::no_bound) {
        // Nothing can end this wait. (Bounded, the wait ends at the bound and so does the run.)
        throw pc::RunEnd{0, options_.input.empty()
                                ? "the program waits for a key, and no key script was given (--input FILE)"
                                : "the program waits for a key, and the key script has no more events"};
    }
    return std::max(to, at.time_ns);
}

void HeadlessHost::copied(const pc::ScreenView& screen, const pc::BusPoint& at) {
    if (options_.shots_dir.empty()) return;
    const auto& only = options_.shot_at;
    if (!only.empty() && std::find(only.begin(), only.end(), at.copies) == only.end()) return;
    const std::string path = (std::filesystem::path(options_.shots_dir) / frame_name(at.copies)).string();
    std::string error;
    if (!write_screen_png(path, screen, &error)) throw pc::RunEnd{1, write_failure(path, error)};
}

void HeadlessHost::finished(const pc::ScreenView&) {}

}  // namespace host
