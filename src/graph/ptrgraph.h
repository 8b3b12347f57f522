// The back buffer in which every frame is composed, and its pixel writes.
#pragma once

#include <cstdint>

constexpr int scr_width = 320;
constexpr int scr_height = 200;
constexpr int scr_size = scr_width * scr_height;

extern unsigned char scr[scr_size];

// The low 16 bits of y*320 + x, taken as unsigned: what a 16-bit program computes.
inline uint16_t scr_offset(int16_t x, int16_t y) {
    return static_cast<uint16_t>(static_cast<uint16_t>(y) * 256u + static_cast<uint16_t>(y) * 64u +
                                 static_cast<uint16_t>(x));
}

// The only clipping: an offset of 64000 or more is dropped. An x beyond a row's end lands in
// the neighbouring row, and a y far outside the screen wraps back through 16-bit arithmetic.
inline void safepset(int16_t x, int16_t y, uint8_t col) {
    const uint16_t offset = scr_offset(x, y);
    if (offset < scr_size) scr[offset] = col;
}

// The caller keeps 0 <= x <= 319 and 0 <= y <= 199, and nothing of that is checked. Only the
// buffer's end is guarded, as in safepset: an offset past it (reachable only by breaking that
// promise) is dropped rather than written outside the array.
inline void ptrpset(int16_t x, int16_t y, uint8_t col) { safepset(x, y, col); }

void ptrinitgraph();  // initgraph, then scr all 0
void ptrshow();       // the whole of scr to video memory in one copy
