// A shell's life: launched from its ship, a straight flight, the burst.
#include <cmath>

#include "game/angles.h"
#include "game/game.h"

namespace zorvane {

namespace {

constexpr float top_speed = 8.0f;  // a shell flies at 8 - size: the bigger, the slower
constexpr int16_t flight_frames = 500;

}  // namespace

// The shell keeps none of the ship's own motion; firing a shell in flight restarts it silently.
void bomb::fire(float sx, float sy, float csize, float sdeg) {
    const double ang = radians(sdeg);
    size = csize;
    const float speed = top_speed - size;
    vx = static_cast<float>(std::cos(ang) * speed);
    vy = static_cast<float>(std::sin(ang) * speed);
    x = sx;
    y = sy;
    on = 1;
    lifetime = flight_frames;
}

void bomb::fly() {
    if (on == 0) return;
    x = x + vx;
    y = y - vy;
    lifetime = static_cast<int16_t>(static_cast<uint16_t>(lifetime - 1));
    if (lifetime == 0) blast();
}

// The blast is drawn where the shell last was, so the position stays.
void bomb::blast() { on = 0; }

}  // namespace zorvane
