#include "host/replay_player.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "host/set_one_keys.h"

namespace host {
namespace {

// A display with a keyboard: what it hands in at each pump is queued by the test, and each nap
// the player takes on it (a wait) may press more.
struct Display final : Host {
    bool real = true;
    std::deque<uint8_t> keys;  // handed in, all at the next pump
    std::function<void(int)> on_nap;
    int naps = 0, shown = 0;
    bool start(const Options&, std::string&) override { return true; }
    bool real_time() const override { return real; }
    void pump(const pc::BusPoint&, pc::KeySink& sink) override {
        while (!keys.empty()) {
            sink.key_byte(keys.front());
            keys.pop_front();
        }
    }
    int64_t wait(pc::WaitKind, const pc::BusPoint&, int64_t until_ns) override {
        ++naps;
        if (on_nap) on_nap(naps);
        return until_ns;
    }
    void copied(const pc::ScreenView&, const pc::BusPoint&) override { ++shown; }
    std::vector<bool> dimmed;  // each show_paused, in turn
    void show_paused(bool paused) override { dimmed.push_back(paused); }
    void finished(const pc::ScreenView&) override {}
    void press(const char* name) { keys.push_back(key_spelt(name).make); }
};

struct Machine final : pc::KeySink {
    std::vector<uint8_t> bytes;
    void key_byte(uint8_t b) override { bytes.push_back(b); }
};

std::vector<KeyEvent> script(const std::string& text) {
    std::vector<KeyEvent> events;
    std::string error;
    EXPECT_TRUE(parse_key_script(text, events, error)) << error;
    return events;
}

constexpr pc::BusPoint copy(uint64_t n, uint64_t step) { return {pc::BusKind::copy, n, static_cast<int64_t>(n) * 14'285'714, step}; }

class ReplayPlayerTest : public testing::Test {
protected:
    Display* display = nullptr;
    std::unique_ptr<ReplayPlayer> player;
    Machine machine;
    void make(const std::string& keys, bool real = true, Replay::Cut cut = Replay::Cut::none, uint64_t cut_step = 0) {
        auto owned = std::make_unique<Display>();
        display = owned.get();
        display->real = real;
        player = std::make_unique<ReplayPlayer>(std::move(owned), script(keys), cut, cut_step);
        std::string error;
        ASSERT_TRUE(player->start(Options{}, error));
    }
    // The copies from..to, each pumped and shown, as the machine makes them.
    void play(uint64_t from, uint64_t to) {
        for (uint64_t n = from; n <= to; ++n) {
            player->pump(copy(n, n), machine);
            player->copied(pc::ScreenView{}, copy(n, n));
        }
    }
};

TEST_F(ReplayPlayerTest, TheHostsKeysWorkThePlayerAndNeverReachTheMachine) {
    make("#2 down A\n#3 up A\n");
    display->press("F");  // full speed: the test waits for no clock
    display->press("W");
    display->keys.push_back(0xE0);  // a grey key is none of the player's
    display->press("Space");
    display->keys.push_back(static_cast<uint8_t>(key_spelt("Space").make | 0x80));
    play(1, 4);
    EXPECT_EQ(machine.bytes, (std::vector<uint8_t>{0x1E, 0x9E}));
    EXPECT_FALSE(player->paused());
    EXPECT_EQ(player->rate(), 0);
}

TEST_F(ReplayPlayerTest, APauseHoldsTheMachineAndOneCopyGoesOnByOne) {
    make("#3 down A\n#4 up A\n");
    display->press("F");
    play(1, 1);
    display->press("Space");
    // Held in the pump of copy 2 for three naps; then "." lets copy 2 through, and only it.
    display->on_nap = [&](int nap) {
        if (nap == 3) display->press("Period");
    };
    player->pump(copy(2, 2), machine);
    EXPECT_GE(display->naps, 3);
    EXPECT_TRUE(player->paused());
    player->copied(pc::ScreenView{}, copy(2, 2));
    const int naps_at_two = display->naps;
    display->on_nap = [&](int nap) {
        if (nap == naps_at_two + 5) display->press("Space");
    };
    player->pump(copy(3, 3), machine);  // paused again until Space
    EXPECT_EQ(display->naps, naps_at_two + 5);
    EXPECT_FALSE(player->paused());
    // Space's pause dims the picture; the copies one by one are shown as they are.
    EXPECT_EQ(display->dimmed, (std::vector<bool>{true, false}));
    EXPECT_EQ(machine.bytes, std::vector<uint8_t>{0x1E});
}

TEST_F(ReplayPlayerTest, RestartEndsTheRunAndTheReplayBeginsAgainEscEndsIt) {
    make("#2 down A\n#3 up A\n");
    display->press("F");
    play(1, 3);
    display->press("R");
    EXPECT_THROW(player->pump(copy(4, 4), machine), pc::RunEnd);
    EXPECT_TRUE(player->take_restart());
    EXPECT_FALSE(player->take_restart());
    play(1, 3);
    EXPECT_EQ(machine.bytes, (std::vector<uint8_t>{0x1E, 0x9E, 0x1E, 0x9E}));
    display->press("Esc");
    EXPECT_THROW(player->pump(copy(4, 4), machine), pc::RunEnd);
    EXPECT_FALSE(player->take_restart());
}

TEST_F(ReplayPlayerTest, WhereTheRecordedRunWasCutTheReplayEndsOrKeepsItsLastScreen) {
    // Headless: the run ends there.
    make("#2 down A\n", false, Replay::Cut::pump, 5);
    play(1, 4);
    EXPECT_THROW(player->pump(copy(5, 5), machine), pc::RunEnd);
    EXPECT_EQ(display->naps, 0);
    // On a display: it stays, told once, until the player starts it again.
    make("#2 down A\n", true, Replay::Cut::wait, 3);
    display->press("F");
    static int told = 0;
    told = 0;
    player->when_over([] { ++told; });
    play(1, 3);
    display->on_nap = [&](int nap) {
        if (nap == 20) display->press("R");
    };
    EXPECT_THROW(player->wait(pc::WaitKind::pace, copy(3, 3), copy(4, 4).time_ns), pc::RunEnd);
    EXPECT_EQ(told, 1);
    EXPECT_GE(display->naps, 20);
    EXPECT_TRUE(player->take_restart());
}

}  // namespace
}  // namespace host
