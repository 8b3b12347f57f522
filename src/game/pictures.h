// The game's three built-in pictures and its two palettes.
#pragma once

namespace zorvane {

extern const unsigned char shippic[40][40];
extern const unsigned char bombpic[20][20];
extern const unsigned char blastpic[30][30];

void pal();     // the match palette
void ttlpal();  // the title picture's palette

}  // namespace zorvane
