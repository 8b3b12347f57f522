#include "host/scripted_keys.h"

#include <algorithm>

#include "host/run_end.h"

namespace host {

void ScriptedKeys::start(std::vector<KeyEvent> events, bool given) {
    events_ = std::move(events);
    given_ = given;
    next_ = 0;
    release_next_ = false;
}

void ScriptedKeys::pump(const pc::BusPoint& at, pc::KeySink& keys) {
    // File order is delivery order: an event waits for every one before it, whatever its stamp.
    while (next_ < events_.size() && (release_next_ || stamp_reached(events_[next_].stamp, at))) {
        release_next_ = false;
        for (const uint8_t b : events_[next_].bytes) keys.key_byte(b);
        ++next_;
    }
}

int64_t ScriptedKeys::wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) {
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
        throw pc::RunEnd{0, !given_
                                ? "the program waits for a key, and no key script was given (--input FILE)"
                                : "the program waits for a key, and the key script has no more events"};
    }
    return std::max(to, at.time_ns);
}

bool ScriptedKeys::keys_while_waiting(const pc::BusPoint& at) const {
    return next_ < events_.size() && (events_[next_].stamp.kind == Stamp::steps || stamp_reached(events_[next_].stamp, at));
}

}  // namespace host
