#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "pc/machine.h"
#include "pc/pc.h"

namespace {

// Hands in bytes at given machine times and answers waits like a virtual clock.
struct TimedHost : pc::Host {
    struct Event {
        int64_t at_ns;
        uint8_t byte;
    };
    std::vector<Event> events;
    std::size_t next = 0;
    std::vector<pc::WaitKind> waits;
    void pump(const pc::BusPoint& at, pc::KeySink& keys) override {
        while (next < events.size() && events[next].at_ns <= at.time_ns) keys.key_byte(events[next++].byte);
    }
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until) override {
        waits.push_back(kind);
        if (next < events.size() && (kind == pc::WaitKind::input || events[next].at_ns < until))
            return std::max(at.time_ns, events[next].at_ns);
        if (kind == pc::WaitKind::input) throw pc::RunEnd{0, "done"};
        return until;
    }
    void copied(const pc::ScreenView&, const pc::BusPoint&) override {}
    void finished(const pc::ScreenView&) override {}
};

std::vector<std::pair<int64_t, uint8_t>> log_;
void logging_routine() {
    log_.push_back({pc::machine().now_ns, pc::inp(0x60)});
    pc::outp(0x20, 0x20);
}

constexpr int64_t ms = 1'000'000;

TEST(Clock, ADelayServicesInterruptsAtTheirTimeAndLastsExactly) {
    TimedHost host;
    host.events = {{100 * ms, 0x1E}, {499 * ms, 0x9E}, {700 * ms, 0x20}};
    pc::power_on(host, pc::Settings{70});
    log_.clear();
    pc::dos_setvect(9, logging_routine);
    pc::delay(500);
    EXPECT_EQ(pc::machine().now_ns, 500 * ms);
    EXPECT_EQ(log_, (std::vector<std::pair<int64_t, uint8_t>>{{100 * ms, 0x1E}, {499 * ms, 0x9E}}));
    pc::halt();  // the open wait jumps to the next byte
    EXPECT_EQ(log_.back(), (std::pair<int64_t, uint8_t>{700 * ms, 0x20}));
    pc::power_off();
}

TEST(Clock, WholeScreenCopiesKeepThePace) {
    TimedHost host;
    pc::power_on(host, pc::Settings{70});
    static uint8_t picture[pc::screen_bytes];
    for (int i = 0; i < 71; ++i) pc::video_copy(0, picture, sizeof picture);
    // The first copy has no slot before it; seventy more take a second.
    EXPECT_NEAR(static_cast<double>(pc::machine().now_ns), 1e9, 1e3);
    pc::delay(1);
    pc::video_copy(0, picture, sizeof picture);  // an early copy waits for its slot
    EXPECT_NEAR(static_cast<double>(pc::machine().now_ns), 1e9 + 1e9 / 70, 1e3);
    pc::delay(20);
    pc::video_copy(0, picture, sizeof picture);  // a late one is taken at once
    EXPECT_NEAR(static_cast<double>(pc::machine().now_ns), 1e9 + 1e9 / 70 + 20e6, 1e3);
    pc::power_off();

    // Without a pace nothing waits, and machine time moves on as at the nominal 70 a second,
    // so a key script means the same at any speed.
    TimedHost unpaced;
    pc::power_on(unpaced, pc::Settings{0});
    for (int i = 0; i < 71; ++i) pc::video_copy(0, picture, sizeof picture);
    EXPECT_NEAR(static_cast<double>(pc::machine().now_ns), 1e9, 1e3);
    EXPECT_TRUE(unpaced.waits.empty());
    pc::power_off();
}

// Shows what it sees of every bus point and wait; hands in a byte at the steps asked for, and
// lets open waits come back at once, as a window does after a while without input.
struct StepHost : pc::Host {
    std::map<uint64_t, uint8_t> bytes_at;  // by step
    std::vector<pc::BusPoint> pumped, waited, copies;
    void pump(const pc::BusPoint& at, pc::KeySink& keys) override {
        pumped.push_back(at);
        if (const auto b = bytes_at.find(at.step); b != bytes_at.end()) keys.key_byte(b->second);
    }
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until) override {
        waited.push_back(at);
        return kind == pc::WaitKind::input ? at.time_ns : until;
    }
    void copied(const pc::ScreenView&, const pc::BusPoint& at) override { copies.push_back(at); }
    void finished(const pc::ScreenView&) override {}
};

TEST(Clock, EveryBusPointIsTheNextStepEvenWhereNeitherTimeNorCopiesMoveOn) {
    StepHost host;
    host.bytes_at = {{7, 0x1E}, {10, 0x9E}, {11, 0x30}};
    pc::power_on(host, pc::Settings{70});
    static uint8_t picture[pc::screen_bytes];
    pc::delay(5);                                    // steps 1 and 2
    pc::video_copy(0, picture, sizeof picture);      // 3
    pc::halt();                                      // 4 to 7, serviced at 7
    EXPECT_EQ(pc::dos_getch(), 'a');                 // 8: A is in the key buffer already
    EXPECT_EQ(pc::machine().key_buffer.size(), 0u);
    pc::halt();                                      // 9, 10: A's break
    EXPECT_EQ(pc::dos_getch(), 'b');                 // 11
    ASSERT_EQ(host.pumped.size(), 11u);
    for (std::size_t i = 0; i < host.pumped.size(); ++i) EXPECT_EQ(host.pumped[i].step, i + 1);
    EXPECT_EQ(host.pumped[2].kind, pc::BusKind::copy);
    EXPECT_EQ(host.pumped[6].kind, pc::BusKind::halt);
    EXPECT_EQ(host.pumped[10].kind, pc::BusKind::console);
    for (std::size_t i = 3; i < host.pumped.size(); ++i) {
        EXPECT_EQ(host.pumped[i].time_ns, 5 * ms) << i;
        EXPECT_EQ(host.pumped[i].copies, 1u) << i;
    }
    // A wait is shown the bus point before it; a copy, the copy's own bus point.
    const std::vector<uint64_t> wait_steps = {1, 4, 5, 6, 9};
    ASSERT_EQ(host.waited.size(), wait_steps.size());
    for (std::size_t i = 0; i < wait_steps.size(); ++i) EXPECT_EQ(host.waited[i].step, wait_steps[i]);
    ASSERT_EQ(host.copies.size(), 1u);
    EXPECT_EQ(host.copies[0].step, 3u);
    pc::power_off();

    pc::power_on(host, pc::Settings{70});  // a new run counts from the start
    host.pumped.clear();
    pc::delay(1);
    EXPECT_EQ(host.pumped.front().step, 1u);
    pc::power_off();
}

}  // namespace
