// The match's shared state: the combatants, their shells, the key flags and bindings, the camera.
// All of it is static and lives for the whole run; the files of this folder each own a part.
#pragma once

#include <cstdint>

#include "kb/bindings.h"

namespace zorvane {

class ship {
public:
    float x, y;      // position, arena units (y grows downward)
    float vx, vy;    // motion of the current frame; y decreases by vy
    float v;         // current speed: damage, doubled while the turbo is on
    float deg;       // heading in degrees, unbounded
    float charge;    // charge of the shell being prepared
    float turbo;     // exactly 0.0 (off) or 1.0 (on)
    float damage;    // remaining strength, also the base speed
    int16_t fuel;    // turbo fuel, at most 5000, -50 when exhausted
    unsigned char curpic[60][60];  // the picture turned to the heading; [row][column]
    unsigned char charging;
    // Never read or written, so it stays 0. It is kept so that `ship` stays field for field the
    // record the game has always had; taking it out would win nothing.
    unsigned char dead;

    void handle();                                // flight.cpp
    void nozoomshow(int32_t bx, int32_t by);      // view.cpp
    void zoomshow(int32_t bx, int32_t by, double zoom);  // view.cpp
    void calcrotate();                            // flight.cpp
    void setspeed();                              // flight.cpp
    void dodamage();                              // hits.cpp
    void blow();                                  // hits.cpp
};

class bomb {
public:
    float x, y;
    float vx, vy;    // y decreases by vy
    float size;      // the charge it was fired with
    int16_t lifetime;
    unsigned char on;   // 1 while in flight
    unsigned char lon;  // `on` as it was when the previous frame was shown

    void fire(float sx, float sy, float csize, float sdeg);  // shells.cpp
    void fly();                                              // shells.cpp
    void blast();                                            // shells.cpp
    void zoomshow(int32_t bx, int32_t by, double zoom);      // view.cpp
    void showblast(int32_t bx, int32_t by, double zoom);     // view.cpp
};

extern ship s[2];  // s[0] player 1, s[1] player 2
extern bomb b[2];  // b[0] player 1's shell, b[1] player 2's

// Key flags, in their declaration order. The keyboard routine writes the eleven live ones;
// the match loop writes the six snapshots (the names beginning with l).
extern volatile unsigned char left1, right1, up1, lup1, charge1, lcharge1, fire1, lfire1;
extern volatile unsigned char left2, right2, up2, lup2, charge2, lcharge2, fire2, lfire2;
extern volatile unsigned char esc;

// Key bindings, as zorvane.kbd holds them: player 1's turbo, left, right, charge, fire, then
// player 2's.
extern unsigned char keys[kb::slots];

// Camera of the current frame, set by screenall. Wider than the 16 bits a DOS build would use,
// so the view keeps both ships however far apart they fly (within +-2^31 units of the origin).
extern int32_t mx, my;
extern double zoom;

void resetgame();      // state.cpp
void keypress();       // keyboard.cpp: the routine on vector 9 during a match
int kb_ready();        // keyboard.cpp: keypress onto vector 9
int kb_reset();        // keyboard.cpp: the routine kb_ready replaced back onto vector 9
void readsetup();      // keyboard.cpp
void screenall();      // view.cpp
// match.cpp: one frame of a match, and which ships it destroyed (bit 0 s[0], bit 1 s[1]).
unsigned char matchframe();
void play(int16_t* score);  // match.cpp: frames until a ship is destroyed or Esc is down

// Drawing helpers of the view (view.cpp).
// Vertical bar from the bottom-left corner (bx, by), 6 pixels wide, growing upward.
void standbar(int16_t bx, int16_t by, unsigned char basecol, int16_t size, float precent);
// Horizontal bar from the left end bx with bottom row by, 6 pixels tall, growing rightward.
void laybar(int16_t bx, int16_t by, unsigned char basecol, int16_t size, float precent);
// A pixel of the arena: written only inside the 200 by 200 square at the top left.
void nonshippset(int32_t x, int32_t y, unsigned char col);

}  // namespace zorvane
