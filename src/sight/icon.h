// A ship's picture as its panel icon shows it, turned to the ship's heading, and the heading
// read from it. The arena draws the same picture, scaled, so the icon is also what sight looks
// for in the arena.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/host_link.h"

namespace sight {

constexpr uint8_t unknown_pixel = 255;  // hidden under the fuel bar

struct Opaque { int8_t dx, dy; uint8_t v; };  // offsets from the picture's centre

struct ShipPicture {
    uint8_t pix[60][60] = {};       // [row][column], 0 transparent, unknown_pixel where hidden
    std::vector<Opaque> opaque;     // every ship pixel of the picture
    int min_dx = 0, max_dx = -1, min_dy = 0, max_dy = -1;  // their extent, offsets from the centre
    int anchors[4] = {-1, -1, -1, -1};  // indices into `opaque` of its rarest colours
    int step = -1;                  // heading in turning steps (0..127), -1 when not read
    bool empty() const { return opaque.empty(); }
    uint8_t offset(int dx, int dy) const {
        if (dx < -30 || dx > 29 || dy < -30 || dy > 29) return 0;
        return pix[dy + 30][dx + 30];
    }
};

constexpr int turning_steps = 128;  // a turn key held turns the ship by 1/128 of a turn a frame
constexpr double step_radians = 6.283185307179586 / turning_steps;

// Reads player p's icon into `picture`, unless it shows the same as last time. True when it
// changed.
bool read_icon(const pc::ScreenView& screen, int player, ShipPicture& picture);

}  // namespace sight
