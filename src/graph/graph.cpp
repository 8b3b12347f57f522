/*
 * Sets video modes and writes single pixels.
 */
#include "graph/graph.h"

#include "pc/pc.h"

void initgraph() { pc::bios_set_mode(pc::mode_13h); }

void endgraph() { pc::bios_set_mode(pc::mode_text); }

void pset(uint16_t X, uint16_t Y, uint8_t color) {
    // X 0, Y 205 gives 65600, which wraps to 64.
    const uint16_t offset = static_cast<uint16_t>(Y * 320u + X);
    pc::video_copy(offset, &color, 1);
}
