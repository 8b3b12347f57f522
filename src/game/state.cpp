// The match's records and the start of every match.
#include "game/game.h"

namespace zorvane {

ship s[2];
bomb b[2];

volatile unsigned char left1, right1, up1, lup1, charge1, lcharge1, fire1, lfire1;
volatile unsigned char left2, right2, up2, lup2, charge2, lcharge2, fire2, lfire2;
volatile unsigned char esc;

unsigned char keys[kb::slots];

int32_t mx, my;
double zoom;

namespace {

void place(ship& p, float x, float y, float deg) {
    p.deg = deg;
    p.x = x;
    p.y = y;
    p.turbo = 0.0f;
    p.damage = 2.0f;
    p.fuel = 5000;
    p.charge = 0.0f;
    p.charging = 0;
}

}  // namespace

// Motion, shell positions and the camera are left alone: each is computed afresh before it is
// read. The key flags are cleared so that a key held from the title screen counts as up.
void resetgame() {
    place(s[0], -150.0f, -150.0f, 0.0f);
    b[0].on = 0;
    b[0].lon = 0;
    place(s[1], 150.0f, 150.0f, 180.0f);
    b[1].on = 0;
    b[1].lon = 0;

    left1 = 0; right1 = 0; up1 = 0; lup1 = 0; charge1 = 0; lcharge1 = 0; fire1 = 0; lfire1 = 0;
    left2 = 0; right2 = 0; up2 = 0; lup2 = 0; charge2 = 0; lcharge2 = 0; fire2 = 0; lfire2 = 0;
    esc = 0;

    s[0].setspeed();
    s[1].setspeed();
    s[0].calcrotate();
    s[1].calcrotate();
}

}  // namespace zorvane
