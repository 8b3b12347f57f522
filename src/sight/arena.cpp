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

const PixelList& ship_pixels(const pc::ScreenView& screen, ArenaPixels& arena) {
    if (arena.ship_listed) return arena.ship;
    Pixel* const list = arena.ship.at.data();
    size_t n = 0;
    for (int y = 0; y < arena_side; ++y) {
        if (!arena.ship_row(y)) continue;
        const uint8_t* row = screen.video + y * screen_width;
        for (int k = 0; k < 4; ++k)
            for (uint64_t bits = arena.ship_bits[y][k]; bits != 0; bits &= bits - 1) {
                const int x = 64 * k + std::countr_zero(bits);
                list[n++] = Pixel{static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 8 |
                                  static_cast<uint32_t>(row[x]) << 16};
            }
    }
    arena.ship.count = static_cast<int>(n);
    arena.ship_listed = true;
    return arena.ship;
}

void gather(const pc::ScreenView& screen, ArenaPixels& out) {
    Pixel* const shell = out.shell.at.data();
    Pixel* const blast = out.blast.at.data();
    size_t shells = 0, blasts = 0;
    int ships = 0;
    uint64_t columns[4] = {}, rows[4] = {};
    for (int y = 0; y < arena_side; ++y) {
        const uint8_t* row = screen.video + y * screen_width;
        uint64_t* bits = out.ship_bits[y];
        bits[0] = bits[1] = bits[2] = bits[3] = 0;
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
                const uint64_t ship_here = in_range(pixels, 1, 91);
                bits[x >> 6] |= ship_here << (x & 63);  // x is a multiple of 8: no word is crossed
                take(in_range(pixels, 101, 135), shell, shells, row, x, y);
                take(in_range(pixels, 141, 155), blast, blasts, row, x, y);
            }
        }
        const uint64_t any = bits[0] | bits[1] | bits[2] | bits[3];
        for (int k = 0; k < 4; ++k) columns[k] |= bits[k];
        ships += any != 0;
        rows[y >> 6] |= static_cast<uint64_t>(any != 0) << (y & 63);
    }
    out.ship_rows_count = ships;
    out.ship_listed = false;
    out.shell.count = static_cast<int>(shells);
    out.blast.count = static_cast<int>(blasts);
    for (int k = 0; k < 4; ++k) {
        out.ship_columns[k] = columns[k];
        out.ship_rows[k] = rows[k];
    }
}

}  // namespace sight
