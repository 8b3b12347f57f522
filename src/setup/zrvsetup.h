// The key setup program: asks both players for five keys each, catches their codes at the
// keyboard hardware, lists them and writes the key bindings file.
#pragma once

#include <cstdint>

#include "kb/bindings.h"

namespace zrvsetup {

extern unsigned char keys[kb::slots];  // the caught codes, in the order they were caught
extern volatile unsigned char keystat;
extern volatile int16_t ki;
extern volatile int16_t waiting;
extern volatile unsigned char held[0x80];  // keys down, by code, from their make to their break

void keypress();
void inputkey();
int zrvsetup_main();

}  // namespace zrvsetup
