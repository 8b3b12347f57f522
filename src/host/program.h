// What a program's executable tells the hosts, and the wrappers around them, of its program:
// they know nothing else of it. The composition root (src/app) fills one in for each program.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/overlay.h"
#include "host/pad_layout.h"
#include "pc/host_link.h"

namespace host {

// A square picture for a window's icon: `size` by `size` pixels, 0xAARRGGBB, row by row.
struct Icon {
    int size = 0;
    std::vector<uint32_t> argb;
};

struct Program {
    const char* name;   // the executable's: messages, screenshot files
    const char* title;  // the window's
    pc::Entry entry;
    PadLayout pads{};   // what game controllers press; nothing unless given
    // Where each player's keys are in the bindings file, so that a lockstep takes a key of the
    // other seat as the same action of its own; no file: keys pass as they are.
    BindingsLayout seats{};
    // The data files the machine that waits sends the one that joins, in the order they go.
    std::span<const char* const> files{};
    Icon (*icon)() = nullptr;  // none: the window keeps the system's
    // Whether it may be played with another machine (--host, --join); others refuse to.
    bool plays_with_another = false;
    // What its picture carries over it where a host shows one; none: nothing. `computer_seat`:
    // the seat (0 or 1) the computer plays against a person at this keyboard, -1 for none.
    std::unique_ptr<Overlay> (*overlay)(int computer_seat) = nullptr;
};

}  // namespace host
