/*
 * Turns a program's overlay maker into one that takes no arguments, with the computer's seat
 * already bound.
 */
#include "app/overlays.h"

#include "labels/labels.h"

namespace app {

std::unique_ptr<host::Overlay> game_labels(int computer_seat) { return std::make_unique<labels::Labels>(computer_seat); }

host::MakeOverlay overlay_for(const host::Program& program, int computer_seat) {
    if (!program.overlay) return {};
    return [make = program.overlay, computer_seat] { return make(computer_seat); };
}

}  // namespace app
