// A host for whole matches: key bytes handed in right after chosen screen copies, a look at the
// game after every copy, and an end to a match that would otherwise run for ever.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "pc/host_link.h"
#include "pc/machine.h"

struct MatchHost : pc::Host {
    std::multimap<uint64_t, uint8_t> bytes;       // copy count -> byte, in insertion order
    std::function<void(uint64_t copies)> on_copy;  // after every whole-screen copy
    std::vector<int64_t> copy_times_ns;
    uint64_t limit = 20000;  // copies before the run is called off

    void pump(const pc::BusPoint& at, pc::KeySink& keys) override {
        while (!bytes.empty() && bytes.begin()->first <= at.copies) {
            keys.key_byte(bytes.begin()->second);
            bytes.erase(bytes.begin());
        }
    }
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override {
        if (kind == pc::WaitKind::input) throw pc::RunEnd{1, "nothing more to hand in"};
        return until_ns > at.time_ns ? until_ns : at.time_ns;
    }
    void copied(const pc::ScreenView&, const pc::BusPoint& at) override {
        copy_times_ns.push_back(at.time_ns);
        if (on_copy) on_copy(at.copies);
        if (at.copies >= limit) throw pc::RunEnd{1, "the match did not end"};
    }
    void finished(const pc::ScreenView&) override {}

    // The byte goes in at the bus point of copy `n`: the key step of frame n sees it.
    void down(uint64_t n, uint8_t code) { bytes.emplace(n, code); }
    void up(uint64_t n, uint8_t code) { bytes.emplace(n, static_cast<uint8_t>(code | 0x80)); }
};

struct PoweredMatch {
    MatchHost host;
    PoweredMatch() { pc::power_on(host, pc::Settings{0}); }
    ~PoweredMatch() { pc::power_off(); }
};
