#include "sight/screen_kind.h"

#include "sight/layout.h"

namespace sight {

namespace {

bool is(const pc::RGB& c, uint8_t r, uint8_t g, uint8_t b) { return c.red == r && c.green == g && c.blue == b; }

// A few colours that only the match palette has together: the first ship shade, the first
// orange, the first blast shade and the bars' end mark.
bool match_colours(const pc::RGB* dac) {
    return is(dac[1], 2, 2, 2) && is(dac[89], 63, 16, 0) && is(dac[141], 2, 0, 0) && is(dac[200], 40, 40, 40);
}
// And the title picture's: its green, its blue, full red and white at the end.
bool title_colours(const pc::RGB* dac) {
    return is(dac[1], 0, 57, 14) && is(dac[25], 8, 6, 63) && is(dac[234], 63, 0, 0) && is(dac[235], 63, 63, 63);
}

// The dotted line between the arena and the panel, on every second row.
bool divider(const pc::ScreenView& screen) {
    for (int y = 0; y < arena_side; y += 22)
        if (at(screen, divider_column, y) != divider_colour || at(screen, divider_column, y + 1) != 0) return false;
    return true;
}

// The glyph a text cell shows: the BIOS writes the whole cell, the glyph on colour 0.
int digit_in_cell(const pc::ScreenView& screen, int x, int y) {
    uint8_t rows[8];
    for (int r = 0; r < 8; ++r) {
        uint8_t bits = 0;
        for (int c = 0; c < 8; ++c)
            if (at(screen, x + c, y + r) != 0) bits |= static_cast<uint8_t>(0x80 >> c);
        rows[r] = bits;
    }
    for (int d = 0; d < 10; ++d) {
        const uint8_t* glyph = pc::glyph8x8(static_cast<uint8_t>('0' + d));
        bool same = true;
        for (int r = 0; r < 8 && same; ++r) same = glyph[r] == rows[r];
        if (same) return d;
    }
    return -1;
}

}  // namespace

Showing showing(const pc::ScreenView& screen) {
    if (screen.mode == 3) return Showing::text;
    if (screen.mode != 0x13) return Showing::other;
    const bool dots = divider(screen);
    if (match_colours(screen.dac) && dots) return Showing::match;
    if (title_colours(screen.dac) && !dots) return Showing::title;
    return Showing::other;
}

int read_count(const pc::ScreenView& screen, int x, int cells) {
    int value = -1;
    for (int k = 0; k < cells && x + 8 * k + 8 <= screen_width; ++k) {
        const int d = digit_in_cell(screen, x + 8 * k, counts_row);
        if (d < 0) break;
        value = (value < 0 ? 0 : value * 10) + d;
    }
    return value;
}

}  // namespace sight
