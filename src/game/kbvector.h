// Putting a program's own keyboard routine on vector 9 and the previous one back. Compiled into
// the game and into the setup program, each with its own `keypress`.
#pragma once

#include "pc/pc.h"

void keypress();          // the program's own routine
extern pc::isr oldhandler;  // the routine that was on vector 9 before kb_ready

int kb_ready();
int kb_reset();
