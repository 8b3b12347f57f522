// Putting a program's own keyboard routine on vector 9, and the one it replaced back. The DOS
// side of the game and of the setup program: each passes its own routine, and keeps the one it
// replaced in a variable of its own.
#pragma once

#include "pc/pc.h"

namespace kb {

// Saves the routine on vector 9 in `oldhandler` and puts `routine` there. Must alternate with
// kb_reset: a second call in a row would save `routine` itself.
int kb_ready(pc::isr routine, pc::isr& oldhandler);
// Puts `oldhandler` back on vector 9 and calls it once as if by an interrupt.
int kb_reset(pc::isr oldhandler);

}  // namespace kb
