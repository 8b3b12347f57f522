// A blast taking strength off a ship, and a destroyed ship's explosion.
#include "game/game.h"
#include "game/whole.h"
#include "graph/ptrgraph.h"
#include "pc/pc.h"

namespace zorvane {

namespace {

constexpr float reach = 30.0f;        // half the side of the square a blast weakens
constexpr float hit_divisor = 4.0f;   // a hit takes size / 4
constexpr float screen_centre = 100.0f;
constexpr unsigned explosion_wait_ms = 50;

// Only a shell in its blast frame can hit; the owner's own ship is no exception.
bool in_reach(const bomb& shell, const ship& target) {
    if (shell.on != 0 || shell.lon == 0) return false;
    return static_cast<double>(shell.x) + reach > target.x && static_cast<double>(shell.x) - reach < target.x &&
           static_cast<double>(shell.y) + reach > target.y && static_cast<double>(shell.y) - reach < target.y;
}

struct offset {
    float x, y;
};
constexpr offset explosion[4] = {{7.0f, 10.0f}, {13.0f, -7.0f}, {-5.0f, -9.0f}, {-13.0f, 14.0f}};

}  // namespace

// At most one blast counts per frame, b[0]'s first.
void ship::dodamage() {
    for (const bomb& shell : b) {
        if (in_reach(shell, *this)) {
            damage = static_cast<float>(damage - shell.size / static_cast<double>(hit_divisor));
            break;
        }
    }
    setspeed();
}

// Four blasts pile up on the frame's picture around the moving wreck. The camera stays as this
// frame's screenall left it.
void ship::blow() {
    damage = 1.0f;
    bomb scratch{};
    for (const offset& o : explosion) {
        const int32_t bx = trunc_to<int32_t>((static_cast<double>(x) + o.x - mx) * zoom + screen_centre);
        const int32_t by = trunc_to<int32_t>((static_cast<double>(y) + o.y - my) * zoom + screen_centre);
        scratch.showblast(bx, by, zoom);
        s[0].handle();
        s[1].handle();
        ptrshow();
        pc::delay(explosion_wait_ms);
    }
}

}  // namespace zorvane
