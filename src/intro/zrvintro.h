// The intro: a cube with pictures on its faces turns four times, then the program ends.
#pragma once

#include <cstdint>

namespace zrvintro {

// Two consecutive 50x50 pictures: face 0 turns away, face 1 turns in.
extern unsigned char sides[2][50][50];

void readpics(unsigned char (*dest)[50][50], int16_t picnum);
void zrvintro2();
int zrvintro_main();

}  // namespace zrvintro
