// The screen of the game as a player knows it: where the arena, the panel, its icons and bars
// are, which colours mean what, and how a picture is drawn scaled. Nothing here is read from
// the game: it is what anyone can see on its screen.
#pragma once

#include <cstdint>

#include "pc/host_link.h"

namespace sight {

constexpr int screen_width = 320;
constexpr int screen_height = 200;
constexpr int arena_side = 200;      // the arena: columns and rows 0..199
constexpr int divider_column = 200;  // dots on every second row
constexpr uint8_t divider_colour = 150;

// Colours of a match: ships 1..91, shells 101..135, blasts 141..155, bars from 170.
inline bool ship_colour(uint8_t v) { return v >= 1 && v <= 91; }
inline bool shell_colour(uint8_t v) { return v >= 101 && v <= 135; }
inline bool blast_colour(uint8_t v) { return v >= 141 && v <= 155; }
constexpr uint8_t orange_first = 89;  // the pods' rear marks, behind the ship's centre
constexpr uint8_t bright_first = 30;  // the glowing spine, ahead of it

// The panel: each player's ship icon, a 60x60 opaque square around its centre.
constexpr int icon_half = 30;
constexpr int icon_centre_x = 250;
inline int icon_centre_y(int player) { return 50 + 100 * player; }
// The fuel bar is drawn over the icon's bottom five rows (offsets 25..29 from its centre).
constexpr int icon_rows_under_fuel = 25;

// The bars of player p: strength stands at columns 300..305 and grows up from row 70 (+100p),
// 50 pixels; fuel and charge lie at rows 75..80 and 85..90 (+100p) and grow right from column
// 230, 80 pixels. Their fills use base colours 170, 180 and 190 and five steps above.
struct BarPlace {
    int x, y;         // the first pixel of the fill, read along the bar's middle
    int dx, dy;       // the direction the bar grows
    int length;       // pixels when full
    uint8_t base;     // fill colours base..base+5
};
inline BarPlace strength_bar(int p) { return {302, 70 + 100 * p, 0, -1, 50, 170}; }
inline BarPlace fuel_bar(int p) { return {230, 77 + 100 * p, 1, 0, 80, 180}; }
inline BarPlace charge_bar(int p) { return {230, 87 + 100 * p, 1, 0, 80, 190}; }

// The title's win counters: 8x8 text cells on row 120, the first from column 216, the second
// from column 240.
constexpr int counts_row = 120;
constexpr int first_count_x = 216;
constexpr int second_count_x = 240;

// A picture of half size h drawn at scale zoom covers the screen offsets from trunc(-h*zoom)
// while h*zoom stays above the offset; offset o shows the picture's index trunc(o/zoom + h).
inline int scaled_first(int h, double zoom) { return static_cast<int>(-h * zoom); }

inline uint8_t at(const pc::ScreenView& screen, int x, int y) { return screen.video[y * screen_width + x]; }

}  // namespace sight
