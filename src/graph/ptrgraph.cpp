/*
 * Holds the back buffer, clears it at mode set and copies it out.
 */
#include "graph/ptrgraph.h"

#include <cstring>

#include "graph/graph.h"
#include "pc/pc.h"

unsigned char scr[scr_size];

void ptrinitgraph() {
    initgraph();
    std::memset(scr, 0, sizeof scr);
}

void ptrshow() { pc::video_copy(0, scr, sizeof scr); }
