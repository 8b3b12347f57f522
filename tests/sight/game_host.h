// The real game run in the test's own process on a key script, with a look at every screen it
// shows: sight is handed each copy (and each change between copies, as the title's counts are
// printed after its copy), and the test reads the game's own state beside it, to check.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "pc/host_link.h"
#include "pc/machine.h"
#include "pc/pc.h"

struct GameHost : pc::Host {
    std::multimap<uint64_t, uint8_t> bytes;  // copy count -> byte, in insertion order
    std::function<void(const pc::ScreenView&, bool copy)> on_screen;
    uint64_t limit = 30000;  // copies before the run is called off

    void pump(const pc::BusPoint& at, pc::KeySink& keys) override {
        while (!bytes.empty() && (bytes.begin()->first <= at.copies || due_now)) {
            keys.key_byte(bytes.begin()->second);
            bytes.erase(bytes.begin());
            due_now = false;
        }
    }
    // The title waits for a key: the next one of the script comes at once.
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override {
        if (kind == pc::WaitKind::input) {
            if (bytes.empty()) throw pc::RunEnd{0, "the script is done"};
            due_now = true;
            return at.time_ns + 1'000'000;
        }
        return until_ns > at.time_ns ? until_ns : at.time_ns;
    }
    void copied(const pc::ScreenView& screen, const pc::BusPoint& at) override {
        if (on_screen) on_screen(screen, true);
        if (at.copies >= limit) throw pc::RunEnd{1, "too many copies"};
    }
    void screen_changed(const pc::ScreenView& screen) override {
        if (on_screen) on_screen(screen, false);
    }
    void finished(const pc::ScreenView&) override {}

    void down(uint64_t n, uint8_t code) { bytes.emplace(n, code); }
    void up(uint64_t n, uint8_t code) { bytes.emplace(n, static_cast<uint8_t>(code | 0x80)); }
    void tap(uint64_t n, uint8_t code) { down(n, code); up(n + 1, code); }

private:
    bool due_now = false;
};
