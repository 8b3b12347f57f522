// A host that hands in nothing and waits for nothing: for tests that drive the machine directly.
#pragma once

#include <cstdint>
#include <deque>

#include "pc/host_link.h"
#include "pc/machine.h"

struct NullHost : pc::Host {
    std::deque<uint8_t> bytes;  // handed in at the next bus point
    uint64_t copies_seen = 0;
    void pump(const pc::BusPoint&, pc::KeySink& keys) override {
        while (!bytes.empty()) {
            keys.key_byte(bytes.front());
            bytes.pop_front();
        }
    }
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override {
        if (kind == pc::WaitKind::input) throw pc::RunEnd{0, "nothing more to hand in"};
        return until_ns > at.time_ns ? until_ns : at.time_ns;
    }
    void copied(const pc::ScreenView&, const pc::BusPoint& at) override { copies_seen = at.copies; }
    void finished(const pc::ScreenView&) override {}
};

// Powers a fresh machine on a NullHost for the lifetime of the fixture object.
struct PoweredMachine {
    NullHost host;
    explicit PoweredMachine(double speed = 0) { pc::power_on(host, pc::Settings{speed}); }
    explicit PoweredMachine(const pc::Settings& settings) { pc::power_on(host, settings); }
    ~PoweredMachine() { pc::power_off(); }
};
