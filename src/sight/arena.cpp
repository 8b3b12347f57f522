#include "sight/arena.h"

#include <bit>
#include <cstring>

#include "sight/layout.h"

namespace sight {

namespace {

// Eight pixels at once: for each, whether its colour lies in lo..hi, as a bit (bit i for the
// pixel at x + i, so for a column of the arena too).
using Eight = uint8_t __attribute__((vector_size(8)));

unsigned in_range(Eight pixels, uint8_t lo, uint8_t hi) {
    const Eight inside = (pixels >= lo) & (pixels <= hi);  // 0xFF where it holds
    uint64_t bytes;
    std::memcpy(&bytes, &inside, 8);
    // The high bit of each byte gathered into the top byte.
    return static_cast<unsigned>(((bytes & 0x8080808080808080ull) * 0x0002040810204081ull) >> 56);
}

void take(unsigned bits, Pixel* list, size_t& count, const uint8_t* row, int x, int y) {
    while (bits != 0) {
        const int i = std::countr_zero(bits);
        bits &= bits - 1;
        list[count++] = Pixel{static_cast<uint32_t>(x + i) | static_cast<uint32_t>(y) << 8 |
                              static_cast<uint32_t>(row[x + i]) << 16};
    }
}

}  // namespace

void gather(const pc::ScreenView& screen, ArenaPixels& out) {
    Pixel* const ship = out.ship.at.data();
    Pixel* const shell = out.shell.at.data();
    Pixel* const blast = out.blast.at.data();
    size_t ships = 0, shells = 0, blasts = 0;
    uint8_t columns[arena_side / 8] = {};  // a bit a column, the lowest for the leftmost
    uint64_t rows[4] = {};
    for (int y = 0; y < arena_side; ++y) {
        const uint8_t* row = screen.video + y * screen_width;
        const size_t ships_before = ships;
        // Forty pixels at a time first: most of the arena is black.
        for (int group = 0; group < arena_side; group += 40) {
            uint64_t words[5];
            std::memcpy(words, row + group, 40);
            if ((words[0] | words[1] | words[2] | words[3] | words[4]) == 0) continue;
            for (int w = 0; w < 5; ++w) {
                if (words[w] == 0) continue;
                const int x = group + 8 * w;
                Eight pixels;
                std::memcpy(&pixels, &words[w], 8);
                const unsigned ship_bits = in_range(pixels, 1, 91);
                take(ship_bits, ship, ships, row, x, y);
                take(in_range(pixels, 101, 135), shell, shells, row, x, y);
                take(in_range(pixels, 141, 155), blast, blasts, row, x, y);
                columns[x >> 3] = static_cast<uint8_t>(columns[x >> 3] | ship_bits);
            }
        }
        rows[y >> 6] |= static_cast<uint64_t>(ships != ships_before) << (y & 63);
    }
    out.ship.count = static_cast<int>(ships);
    out.shell.count = static_cast<int>(shells);
    out.blast.count = static_cast<int>(blasts);
    for (int k = 0; k < 4; ++k) {
        out.ship_columns[k] = 0;
        out.ship_rows[k] = rows[k];
    }
    for (int k = 0; k < arena_side / 8; ++k)
        out.ship_columns[k >> 3] |= static_cast<uint64_t>(columns[k]) << ((k & 7) * 8);
}

}  // namespace sight
