// A ship's picture as its panel icon shows it, turned to the ship's heading, and the heading
// read from it. The arena draws the same picture, scaled, so the icon is also what sight looks
// for in the arena.
#pragma once

#include <cstdint>
#include <memory>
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
    bool anchors_made = false;      // made when first needed (make_anchors)
    int step = -1;                  // heading in turning steps (0..127), -1 when not read
    bool empty() const { return opaque.empty(); }
    uint8_t offset(int dx, int dy) const {
        if (dx < -30 || dx > 29 || dy < -30 || dy > 29) return 0;
        return pix[dy + 30][dx + 30];
    }
};

constexpr int turning_steps = 128;  // a turn key held turns the ship by 1/128 of a turn a frame
constexpr double step_radians = 6.283185307179586 / turning_steps;

// Picks the anchors: pixels of the picture's rarest colours, where it is looked for.
void make_anchors(ShipPicture& picture);

// The two icons, read as they change. Both ships share one picture, turned to one of 128
// headings: each turned picture is worked out (and its heading read) once, and known by sight
// afterwards.
class Icons {
public:
    Icons();
    void read(const pc::ScreenView& screen);
    ShipPicture* const (&pictures())[2] { return current_; }

private:
    static constexpr int rows_above_fuel = 55;
    static constexpr int slots = 1024;      // open addressing, at most a quarter full
    static constexpr int most_kept = slots / 4;

    ShipPicture* find(uint64_t key);
    void keep(uint64_t key, const ShipPicture& picture);

    uint8_t rows_[2][rows_above_fuel][60] = {};  // each icon's rows above the fuel bar, as last read
    bool read_[2] = {false, false};
    ShipPicture* current_[2];
    ShipPicture scratch_[2];                      // when the picture is not kept
    std::vector<std::unique_ptr<ShipPicture>> kept_;
    std::vector<uint64_t> keys_;
    std::vector<int16_t> index_;
};

}  // namespace sight
