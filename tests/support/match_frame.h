// A frame of a match as the game draws it, in the machine's video memory: player 1's ship on the
// left, player 2's on the right, near enough each other for the labels' full scale. For tests of
// what goes over the game's own picture.
#pragma once

#include <cstring>

#include "game/game.h"
#include "game/pictures.h"
#include "graph/ptrgraph.h"
#include "pc/machine.h"

namespace support {

inline void draw_a_match_frame() {
    pc::Machine& m = pc::machine();
    m.mode = 0x13;
    zorvane::pal();
    zorvane::resetgame();
    zorvane::s[0].x = -50, zorvane::s[0].y = -10;
    zorvane::s[1].x = 50, zorvane::s[1].y = 10;
    zorvane::s[0].calcrotate();
    zorvane::s[1].calcrotate();
    std::memset(::scr, 0, sizeof ::scr);
    zorvane::screenall();
    std::memcpy(m.video.data(), ::scr, sizeof ::scr);
    ++m.version;
}

}  // namespace support
