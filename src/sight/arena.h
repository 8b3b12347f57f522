// The arena's pixels sorted by what they show: ships, shells, blasts. Gathered once per copy;
// most of the arena is black, so it is read eight pixels at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/host_link.h"

namespace sight {

// A pixel of the arena in one 32-bit word: its column, its row and its colour.
struct Pixel {
    uint32_t bits;
    int x() const { return static_cast<int>(bits & 0xFF); }
    int y() const { return static_cast<int>((bits >> 8) & 0xFF); }
    uint8_t v() const { return static_cast<uint8_t>(bits >> 16); }
};

// Each list holds `count` pixels; room for the whole arena is made once.
struct PixelList {
    std::vector<Pixel> at;
    int count = 0;
    PixelList() : at(200 * 200) {}
    bool empty() const { return count == 0; }
    int size() const { return count; }
    const Pixel& operator[](int i) const { return at[static_cast<size_t>(i)]; }
    const Pixel* begin() const { return at.data(); }
    const Pixel* end() const { return at.data() + count; }
};

struct ArenaPixels {
    // The ships' pixels as bits, a row of the arena in four words: most copies need no more
    // than where they are. The list of them is made only when asked for (ship_pixels).
    uint64_t ship_bits[200][4] = {};
    int ship_rows_count = 0;  // rows with a ship pixel
    PixelList ship;
    bool ship_listed = false;
    PixelList shell, blast;
    // Which columns and which rows hold a ship pixel, a bit each.
    uint64_t ship_columns[4] = {}, ship_rows[4] = {};
    bool ship_column(int x) const { return (ship_columns[x >> 6] >> (x & 63)) & 1; }
    bool ship_row(int y) const { return (ship_rows[y >> 6] >> (y & 63)) & 1; }
};

// The ships' pixels of the copy `arena` was gathered from, listed (once a copy).
const PixelList& ship_pixels(const pc::ScreenView& screen, ArenaPixels& arena);

void gather(const pc::ScreenView& screen, ArenaPixels& out);

}  // namespace sight
