// Bus points, the pace of video memory, delays and HLT.
//
// Interrupts are delivered only here: each time a program enters the machine to copy into video
// memory, wait, halt or read the console. That makes every run reproducible from its key script.
// Each bus point is one step of the machine, counted, so that a host can name any of them.
#include <algorithm>
#include <cmath>

#include "pc/machine.h"

namespace pc {

namespace {

constexpr double nominal_speed = 70.0;  // VGA mode 13h refreshes 70 times a second

BusPoint here(BusKind kind) {
    const Machine& m = machine();
    return BusPoint{kind, m.copies, m.now_ns, m.steps};
}

// Asks the host to let `kind` of time pass, at most up to `until_ns`; machine time never goes back.
void let_time_pass(WaitKind kind, BusKind bus, int64_t until_ns) {
    Machine& m = machine();
    const int64_t reached = m.host->wait(kind, here(bus), until_ns);
    m.now_ns = std::max(m.now_ns, kind == WaitKind::input ? reached : std::min(reached, until_ns));
}

struct Sink final : KeySink {
    void key_byte(uint8_t byte) override { machine().keyboard_queue.push_back(byte); }
};

}  // namespace

void bus_point(BusKind kind, std::size_t most) {
    Machine& m = machine();
    if (m.version != m.handed_version) {
        m.handed_version = m.version;
        m.host->screen_changed(screen());
    }
    Sink sink;
    ++m.steps;
    m.host->pump(here(kind), sink);
    deliver_interrupts(most);
}

// Video memory takes one whole-screen copy per slot. Without a pace nothing waits, but machine
// time still moves on by the nominal slot of 1/70 s, so a key script's milliseconds mean the
// same at any speed and a run without pace replays like a paced one.
void wait_for_copy_slot() {
    Machine& m = machine();
    const bool paced = m.settings.speed > 0;
    const auto period = static_cast<int64_t>(std::llround(1e9 / (paced ? m.settings.speed : nominal_speed)));
    // The first copy of a run has no slot before it.
    const int64_t slot = m.copies == 0 ? m.now_ns : std::max(m.now_ns, m.last_slot_ns + period);
    while (paced && m.now_ns < slot) {
        let_time_pass(WaitKind::pace, BusKind::wait, slot);
        bus_point(BusKind::wait);
    }
    m.now_ns = std::max(m.now_ns, slot);
    m.last_slot_ns = slot;
}

void delay(unsigned ms) {
    Machine& m = machine();
    const int64_t end = m.now_ns + static_cast<int64_t>(ms) * 1'000'000;
    bus_point(BusKind::wait);
    while (m.now_ns < end) {
        let_time_pass(WaitKind::delay, BusKind::wait, end);
        bus_point(BusKind::wait);
    }
}

// The processor goes on after the first interrupt, so the program looks at what that one did
// before the next comes: a key's make and break that arrived together are still two events for it,
// as they are on a real keyboard, which sends its bytes a few milliseconds apart.
void halt() {
    Machine& m = machine();
    const uint64_t before = m.serviced;
    bus_point(BusKind::halt, 1);
    while (m.serviced == before && m.interrupt_flag) {
        let_time_pass(WaitKind::input, BusKind::halt, no_bound);
        bus_point(BusKind::halt, 1);
    }
}

// The console waits the way the BIOS does: with interrupts on, until the key buffer has a key.
void wait_for_key() {
    Machine& m = machine();
    bus_point(BusKind::console);
    while (m.key_buffer.empty()) {
        let_time_pass(WaitKind::input, BusKind::console, no_bound);
        bus_point(BusKind::console);
    }
}

}  // namespace pc
