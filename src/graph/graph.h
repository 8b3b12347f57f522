// Mode switching and the direct pixel write.
#pragma once

#include <cstdint>

void initgraph();  // mode 13h through the video BIOS
void endgraph();   // 80x25 colour text mode (mode 3)
// Straight into video memory at A000:(Y*320+X) modulo 65536. No check.
void pset(uint16_t X, uint16_t Y, uint8_t color);
