// A running match fed arbitrary keyboard bytes between frames, under arbitrary key bindings.
//
// Input: the first ten bytes become `keys` (missing ones are 0). Then records: a control byte
// whose low two bits say how many of the following bytes the keyboard sends at this bus point
// (0 to 3: make and break codes, 0xE0 and 0xE1 prefixes, bound or not), and whose upper six
// bits how many further bus points pass with nothing sent. The run ends when the input is used
// up, when the match ends, or after `frame_limit` screen copies.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "game/game.h"
#include "game/pictures.h"
#include "graph/ptrgraph.h"
#include "pc/host_link.h"
#include "pc/machine.h"

namespace {

constexpr uint64_t frame_limit = 1000;

struct KeyboardFeed : pc::Host {
    FuzzInput in;
    int idle = 0;  // bus points still to pass before the next record
    explicit KeyboardFeed(FuzzInput input) : in(input) {}

    void pump(const pc::BusPoint&, pc::KeySink& keys) override {
        if (idle > 0) {
            --idle;
            return;
        }
        if (in.empty()) throw pc::RunEnd{0, ""};
        const uint8_t control = in.byte();
        for (int n = control & 3; n > 0 && !in.empty(); --n) keys.key_byte(in.byte());
        idle = control >> 2;
    }
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override {
        if (kind == pc::WaitKind::input) throw pc::RunEnd{0, ""};
        return until_ns > at.time_ns ? until_ns : at.time_ns;
    }
    void copied(const pc::ScreenView&, const pc::BusPoint& at) override {
        if (at.copies >= frame_limit) throw pc::RunEnd{0, ""};
    }
    void finished(const pc::ScreenView&) override {}
    void diagnostic(const std::string&) override {}
};

int16_t score[2];

// As the title screen starts a match: the match's own graphics mode and palette first.
int one_match() {
    ptrinitgraph();
    zorvane::pal();
    zorvane::play(score);
    // A match that ended by itself must have given the keyboard back to the system.
    if (pc::dos_getvect(9) != pc::bios_keyboard_routine) __builtin_trap();
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    for (unsigned char& k : zorvane::keys) k = in.byte();
    score[0] = 0;
    score[1] = 0;
    KeyboardFeed host(in);
    pc::run(host, pc::Settings{0}, one_match);
    return 0;
}
