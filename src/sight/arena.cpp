#include "sight/arena.h"

#include <cstring>

#include "sight/layout.h"

namespace sight {

void gather(const pc::ScreenView& screen, ArenaPixels& out) {
    out.ship.clear();
    out.shell.clear();
    out.blast.clear();
    for (int y = 0; y < arena_side; ++y) {
        const uint8_t* row = screen.video + y * screen_width;
        for (int x = 0; x < arena_side; x += 8) {
            uint64_t word;
            std::memcpy(&word, row + x, 8);
            if (word == 0) continue;
            for (int i = 0; i < 8; ++i) {
                const uint8_t v = row[x + i];
                if (v == 0) continue;
                const Pixel p{static_cast<uint8_t>(x + i), static_cast<uint8_t>(y), v};
                if (ship_colour(v)) out.ship.push_back(p);
                else if (shell_colour(v)) out.shell.push_back(p);
                else if (blast_colour(v)) out.blast.push_back(p);
            }
        }
    }
}

}  // namespace sight
