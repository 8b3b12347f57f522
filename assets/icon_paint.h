// The game's icon, painted at one size: the first player's ship from the title, climbing to the
// top right out of a tile of deep space with rounded corners. The desktop's icons are written
// from it at build time (gen_icon.cpp), the window's painted from it when the window opens.
//
// Each size is painted anew from the outlines rather than scaled from a larger one, so that the
// small ones stay sharp. Unlike the data files the icon is not bound to a palette: the painter's
// colours go out as they are, from the DAC's six bits to eight.
#pragma once

#include <algorithm>
#include <cmath>

#include "raster.h"
#include "ship_paint.h"

namespace art::icon {

constexpr Colour space_light{7, 9, 22};
constexpr Colour space_dark{1, 1, 6};
constexpr Colour haze{14, 20, 40};
constexpr Colour white{63, 63, 63};

// Brighter steel than the title's, which would sink into the dark tile at small sizes.
constexpr ship::Look blue_ship{{8, 14, 63},  {30, 47, 61}, {16, 19, 24}, {31, 36, 42},
                               {46, 52, 56}, white,        {white, {61, 63, 10}, {55, 45, 8}, {50, 30, 6}, {50, 4, 0}}};

struct Tile {
    double size, margin, corner;
    bool inside(Point p) const {
        // The nearest point of the tile's inner square, shrunk by the corner's radius.
        const double lo = margin + corner, hi = size - margin - corner;
        const Point nearest{std::clamp(p.x, lo, hi), std::clamp(p.y, lo, hi)};
        return length(p - nearest) <= corner;
    }
};

inline void paint_space(Canvas& c, const Tile& tile) {
    const double s = tile.size;
    c.glaze({0, 0, s, s}, [](Point) { return 1.0; },
            [s](Point p) { return mix(space_light, space_dark, clamp01((p.x + p.y) / (2 * s))); });
    // A faint glow behind the ship, so that its dark side still stands out.
    c.glaze({0, 0, s, s}, [s](Point p) { return 0.6 * (1 - smoothstep(0.0, 0.45 * s, length(p - Point{s / 2, s / 2}))); },
            [](Point) { return haze; });
    if (s < 32) return;  // stars would only be specks of noise
    Dice dice(0x1C0);
    for (int i = 0; i < 14; ++i) {
        const Point at{s * (0.12 + 0.76 * dice.unit()), s * (0.12 + 0.76 * dice.unit())};
        const double radius = s / 128 * (0.6 + dice.unit());
        c.fill({at.x - radius - 1, at.y - radius - 1, at.x + radius + 1, at.y + radius + 1},
               [at, radius](Point p) { return length(p - at) < radius; }, [](Point) { return white; }, 0.8);
    }
}

// The icon at `size` pixels a side: its colours, and how much of each pixel the tile covers, as
// a grey on black (the alpha channel).
struct Icon {
    Canvas picture, cover;
};

inline Icon paint(int size) {
    const double s = size;
    const Tile tile{s, s / 32, s * 0.2};
    Icon icon{Canvas(size, size, space_dark), Canvas(size, size, Colour{})};
    paint_space(icon.picture, tile);
    // From the jets' tips to the nose the ship is 54.5 units long; its middle goes in the middle.
    const double scale = s / 52, angle = -pi / 4;
    const Point middle{s / 2, s / 2}, nose_ward{std::cos(angle), std::sin(angle)};
    ship::paint_lit(icon.picture, {middle + nose_ward * (7.25 * scale), angle, scale}, blue_ship);
    icon.cover.fill({0, 0, s, s}, [&tile](Point p) { return tile.inside(p); }, [](Point) { return white; });
    return icon;
}

}  // namespace art::icon
