// The colour a DAC entry shows. The DAC keeps six bits a component, so a program that writes
// a larger value sees only its low six bits on the screen.
#pragma once

#include <array>
#include <cstdint>

#include "pc/host_link.h"

namespace host {

// 6-bit DAC value to 8 bits, as the screen is shown and the screenshots store it.
inline uint8_t dac_to_8bit(uint8_t v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }

inline uint8_t shown_component(uint8_t v) { return dac_to_8bit(static_cast<uint8_t>(v & 0x3F)); }

inline std::array<uint8_t, 3> shown_colour(const pc::RGB& c) {
    return {shown_component(c.red), shown_component(c.green), shown_component(c.blue)};
}

}  // namespace host
