#include "graph/pal256.h"

#include "pc/pc.h"

namespace {
constexpr uint16_t dac_read_index = 0x3C7;
constexpr uint16_t dac_write_index = 0x3C8;
constexpr uint16_t dac_data = 0x3C9;
}  // namespace

// The DAC steps to the next entry by itself after every third data value, so one index write
// serves all 256 entries.
void getpalette256(RGBUnit* pal) {
    pc::outp(dac_read_index, 0);
    for (int w = 0; w < 256; ++w) {
        pal[w].red = pc::inp(dac_data);
        pal[w].green = pc::inp(dac_data);
        pal[w].blue = pc::inp(dac_data);
    }
}

void setpalette256(const RGBUnit* pal) {
    pc::outp(dac_write_index, 0);
    for (int w = 0; w < 256; ++w) {
        pc::outp(dac_data, pal[w].red);
        pc::outp(dac_data, pal[w].green);
        pc::outp(dac_data, pal[w].blue);
    }
}

void getpaletteatt(uint8_t Att, uint8_t* red, uint8_t* green, uint8_t* blue) {
    pc::outp(dac_read_index, Att);
    *red = pc::inp(dac_data);
    *green = pc::inp(dac_data);
    *blue = pc::inp(dac_data);
}

void setpaletteatt(uint8_t Att, uint8_t red, uint8_t green, uint8_t blue) {
    pc::outp(dac_write_index, Att);
    pc::outp(dac_data, red);
    pc::outp(dac_data, green);
    pc::outp(dac_data, blue);
}
