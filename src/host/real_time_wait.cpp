#include "host/real_time_wait.h"

#include <algorithm>

namespace host {

namespace {

using std::chrono::nanoseconds;

// A wait longer than a day comes back after one, as if woken, to keep the clock in range.
constexpr int64_t longest_wait_ns = int64_t{86'400} * 1'000'000'000;

}  // namespace

int64_t wait_in_real_time(RealTime& host, const Pacer& pacer, pc::WaitKind kind, const pc::BusPoint& at,
                          int64_t until_ns, RealTime::Clock::duration input_slice) {
    // A wait woken by input comes back at the time it was woken, which may be the time it began:
    // a recording names a bus point that shares its time with the one before by its step.
    if (host.keys_waiting()) return kind == pc::WaitKind::input ? at.time_ns : std::min(at.time_ns, until_ns);
    host.before_sleeping();
    const auto start = host.now();
    auto machine_time_now = [&] { return at.time_ns + std::chrono::duration_cast<nanoseconds>(host.now() - start).count(); };
    switch (kind) {
    case pc::WaitKind::delay: {
        if (until_ns <= at.time_ns) return until_ns;
        const int64_t length = std::min(until_ns - at.time_ns, longest_wait_ns);
        if (!host.sleep_until(start + nanoseconds(length))) return at.time_ns + length;
        return std::min(machine_time_now(), until_ns);
    }
    case pc::WaitKind::pace: {
        const auto slot = pacer.next_slot();
        if (!slot || !host.sleep_until(*slot)) return until_ns;
        // Woken by a key before the slot: the machine delivers it and asks again.
        return std::min(machine_time_now(), until_ns - 1);
    }
    case pc::WaitKind::input:
        host.sleep_until(start + input_slice);
        return at.time_ns;
    }
    return until_ns;
}

}  // namespace host
