// What the game's picture carries over it in the hosts that show one: its labels, who is who by
// the computer's seat.
#pragma once

#include <memory>

#include "host/overlay.h"
#include "host/program.h"

namespace app {

// `computer_seat`: the seat (0 or 1) the computer plays against a person, -1 for none.
std::unique_ptr<host::Overlay> game_labels(int computer_seat);

// The overlay a program's picture carries in a run with the computer playing `computer_seat`
// (as above); none for a program without one.
host::MakeOverlay overlay_for(const host::Program& program, int computer_seat);

}  // namespace app
