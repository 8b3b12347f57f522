// One match, frame after frame. A frame runs in the order the players feel: its key actions
// come after its screen copy, so whatever they change shows in the next frame.
#include <cstring>

#include "game/game.h"
#include "graph/ptrgraph.h"

namespace zorvane {

namespace {

constexpr float turn_step = 2.8125f;   // 128 steps make a full turn
constexpr float least_charge = 0.5f;   // the fire key launches only above this
constexpr double charge_limit = 7.9;   // above it the shell launches by itself
constexpr float limit_size = 7.9f;

constexpr unsigned char lost1 = 1;  // bits of a frame's outcome: which ship was destroyed
constexpr unsigned char lost2 = 2;

void clear_screen() { std::memset(scr, 0, sizeof scr); }

void launch_at_limit(ship& p, bomb& shell) {
    if (p.charge > charge_limit) {
        shell.fire(p.x, p.y, limit_size, p.deg);
        p.charging = 0;
        p.charge = 0.0f;
    }
}

// Turning follows the key's level; turbo, burst and charging follow presses (live flag up,
// snapshot from the frame's start down). Fire held over a flying shell relaunches it unburst.
void apply_keys(ship& p, bomb& shell, unsigned char left, unsigned char right, unsigned char up,
                unsigned char lup, unsigned char fire, unsigned char lfire, unsigned char charge,
                unsigned char lcharge) {
    if (left) p.deg = p.deg + turn_step;
    if (right) p.deg = p.deg - turn_step;
    if (up == 1 && lup == 0 && p.fuel > 0) {
        p.turbo = p.turbo == 0.0f ? 1.0f : 0.0f;
        p.setspeed();
    }
    if (fire == 1) {
        if (shell.on == 1 && lfire == 0) {
            shell.blast();
        } else if (p.charge > least_charge) {
            shell.fire(p.x, p.y, p.charge, p.deg);
            p.charging = 0;
            p.charge = 0.0f;
        }
    }
    if (charge == 1 && lcharge == 0) p.charging = p.charging == 0 ? 1 : 0;
}

}  // namespace

unsigned char matchframe() {
    lup1 = up1;
    lup2 = up2;
    lfire1 = fire1;
    lfire2 = fire2;
    lcharge1 = charge1;
    lcharge2 = charge2;

    s[0].calcrotate();
    s[0].handle();
    s[1].calcrotate();
    s[1].handle();

    launch_at_limit(s[0], b[0]);
    launch_at_limit(s[1], b[1]);

    b[0].fly();
    b[1].fly();

    clear_screen();
    screenall();

    unsigned char lost = 0;
    if (s[0].damage <= 0.0f) {
        s[0].blow();
        lost = lost1;
    }
    if (s[1].damage <= 0.0f) {
        s[1].blow();
        lost = static_cast<unsigned char>(lost + lost2);
    }

    ptrshow();
    b[0].lon = b[0].on;
    b[1].lon = b[1].on;

    // Each live flag is read once here: the interrupt may change it at any moment.
    apply_keys(s[0], b[0], left1, right1, up1, lup1, fire1, lfire1, charge1, lcharge1);
    apply_keys(s[1], b[1], left2, right2, up2, lup2, fire2, lfire2, charge2, lcharge2);

    return lost;
}

void play(int16_t* score) {
    clear_screen();
    unsigned char exit = 0;
    resetgame();
    kb_ready();

    do {
        exit = matchframe();
    } while (esc == 0 && exit == 0);

    kb_reset();
    if (exit == (lost1 | lost2)) return;  // both destroyed in one frame: nobody wins
    if (exit & lost2) score[0] = static_cast<int16_t>(static_cast<uint16_t>(score[0] + 1));
    if (exit & lost1) score[1] = static_cast<int16_t>(static_cast<uint16_t>(score[1] + 1));
}

}  // namespace zorvane
