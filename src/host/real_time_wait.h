// A machine's wait where machine time is real time (the window, the browser's page): a delay
// lasts its length, a paced copy waits for its slot, a wait for a key lasts a slice and comes
// back, so that the machine stays in charge; a key that arrives ends any of them early. What
// differs between hosts is only how they tell the time, sleep, and take their input meanwhile.
#pragma once

#include <chrono>
#include <cstdint>

#include "host/pacer.h"
#include "pc/host_link.h"

namespace host {

class RealTime {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~RealTime() = default;
    // The run's real time, in the clock the pacer is told copies in (a pause left out).
    virtual Clock::time_point now() const = 0;
    // Whether keys are waiting to be handed in.
    virtual bool keys_waiting() const = 0;
    // Lets real time pass until `deadline` (of now()), taking input and showing what is new
    // meanwhile; true when a key came first.
    virtual bool sleep_until(Clock::time_point deadline) = 0;
    // About to sleep, with no key waiting: the host's chance to show the screen first.
    virtual void before_sleeping() {}
};

// The machine's wait of `kind` from `at`, at most up to `until_ns`, in real time; the machine
// time it reached. A wait for a key lasts `input_slice`. Call it after taking the host's input.
int64_t wait_in_real_time(RealTime& host, const Pacer& pacer, pc::WaitKind kind, const pc::BusPoint& at,
                          int64_t until_ns, RealTime::Clock::duration input_slice);

}  // namespace host
