#include "sight/arena.h"

#include <bit>
#include <cstring>

#include "sight/layout.h"

namespace sight {

namespace {

// What each colour is: 0 a ship, 1 a shell, 2 a blast, 3 anything else.
struct Kinds {
    uint8_t of[256];
    Kinds() {
        for (int v = 0; v < 256; ++v) {
            const auto c = static_cast<uint8_t>(v);
            of[v] = ship_colour(c) ? 0 : shell_colour(c) ? 1 : blast_colour(c) ? 2 : 3;
        }
    }
};
const Kinds kinds;

}  // namespace

void gather(const pc::ScreenView& screen, ArenaPixels& out) {
    // Plain 32-bit stores and counters of other types: nothing the loop writes can change what
    // it reads, so the counters stay in registers.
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
                // The high bit of each byte that is not 0 (the classic zero-byte test, inverted).
                const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
                uint64_t set = ~(~(((words[w] & low7) + low7) | words[w]) | low7);
                const int x = group + 8 * w;
                unsigned ships_here = 0;
                while (set != 0) {
                    const int i = std::countr_zero(set) >> 3;
                    set &= set - 1;
                    const uint8_t v = row[x + i];
                    const uint8_t kind = kinds.of[v];
                    const Pixel p{static_cast<uint32_t>(x + i) | static_cast<uint32_t>(y) << 8 |
                                  static_cast<uint32_t>(v) << 16};
                    // Written to every list, kept by the one it belongs to: no branch on the colour.
                    ship[ships] = p;
                    shell[shells] = p;
                    blast[blasts] = p;
                    const uint64_t is_ship = kind == 0;
                    ships += is_ship;
                    shells += kind == 1;
                    blasts += kind == 2;
                    ships_here |= static_cast<unsigned>(is_ship) << i;
                }
                columns[x >> 3] = static_cast<uint8_t>(columns[x >> 3] | ships_here);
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
