// The scene the frame benchmarks run: a match frame with every kind of sprite on the screen.
#pragma once

#include "game/game.h"

namespace bench {

using namespace zorvane;

// Both ships circling (a turn key held), so the pictures turn every frame and the camera stays
// put; `close` puts them near enough for full scale, where the ships' squares are largest.
inline void start(bool close) {
    resetgame();
    if (close) {
        s[0].x = -60;
        s[0].y = -20;
        s[1].x = 60;
        s[1].y = 20;
    }
    // A shell in flight and one in its blast frame, so every kind of sprite is drawn.
    b[0].fire(s[0].x, s[0].y, 3.0f, 45);
    b[1].fire(s[1].x + 10, s[1].y, 2.0f, 0);
    b[1].blast();
    b[1].lon = 1;
}

inline void turn() {
    s[0].deg += 2.8125f;
    s[1].deg += 2.8125f;
}

// What a match would move on from between frames, held where start() put it: the shell flying,
// the other one in its blast frame, and both ships alive for ever.
inline void hold_the_scene() {
    b[0].lifetime = 500;
    b[1].lon = 1;
    s[0].damage = s[1].damage = 2.0f;
}

}  // namespace bench
