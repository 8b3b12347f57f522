// The VGA DAC colour registers, one entry at a time or all 256.
#pragma once

#include <cstdint>

struct RGBUnit {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
static_assert(sizeof(RGBUnit) == 3);

void getpalette256(RGBUnit* pal);
void setpalette256(const RGBUnit* pal);
void getpaletteatt(uint8_t Att, uint8_t* red, uint8_t* green, uint8_t* blue);
void setpaletteatt(uint8_t Att, uint8_t red, uint8_t green, uint8_t blue);
