// Paints the title picture and writes it as title.raw: 320x200 bytes, row by row, each byte an
// index into the title palette.
//
// The game prints the two win counts over the picture with the BIOS teletype, in 8x8 cells on
// black: player 1's from pixel (216,120), player 2's from (240,120), up to three digits each. The
// picture keeps those cells black inside a dark score panel and marks each player beside them,
// in the colour of that player's ship.
//
// Usage: gen_title <output file>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/host_link.h"
#include "raster.h"
#include "ship_paint.h"
#include "program_palette.h"

using namespace art;

namespace {

constexpr int width = 320, height = 200;
const Box whole{0, 0, width, height};

// Where the BIOS prints the counts: text row 15, columns 27 and 30 of a 40-column screen.
constexpr int counts_top = 120;
constexpr int first_count_left = 216, second_count_left = 240, count_cells = 3;
constexpr int counts_right = second_count_left + 8 * count_cells;

constexpr Colour black{0, 0, 0};
constexpr Colour white{63, 63, 63};
constexpr Colour steel_dark{8, 10, 12};
constexpr Colour steel{20, 24, 28};
constexpr Colour steel_light{33, 41, 43};
constexpr Colour sky_blue{30, 47, 61};
constexpr Colour deep_blue{8, 6, 63};
constexpr Colour red_dark{24, 0, 0};
constexpr Colour red{49, 0, 0};
constexpr Colour red_bright{63, 0, 0};
constexpr Colour brown{35, 12, 6};
constexpr Colour orange{43, 28, 6};
constexpr Colour amber{49, 41, 4};
constexpr Colour yellow{61, 63, 4};
constexpr Colour purple{22, 0, 22};

// ---- Text ---------------------------------------------------------------------------------------

// The BIOS's own characters, one canvas pixel per glyph pixel.
void paint_text(Canvas& c, int x, int y, std::string_view text, Colour colour) {
    for (char ch : text) {
        const uint8_t* glyph = pc::glyph8x8(static_cast<uint8_t>(ch));
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                if (glyph[row] & (0x80 >> col)) c.set(x + col, y + row, colour);
        x += 8;
    }
}

// Text with a black shadow one pixel down and right, so that it stays legible over stars.
void paint_label(Canvas& c, int x, int y, std::string_view text, Colour colour) {
    paint_text(c, x + 1, y + 1, text, black);
    paint_text(c, x, y, text, colour);
}

// ---- The name, in the BIOS's letters blown up and smoothed --------------------------------------

constexpr std::string_view name = "ZORVANE";
constexpr double letter_scale = 6;    // canvas pixels per glyph pixel
constexpr double letter_advance = 7;  // glyph pixels from one letter to the next
constexpr double name_top = 12;
const double name_left = (width - letter_scale * (letter_advance * name.size() - 1)) / 2;

// How much of the name covers `p`: the glyph pixels blended between their centres, so that the
// edge at 0.5 runs smoothly across the steps of the diagonals and rounds the corners.
double name_field(Point p) {
    const double gx = (p.x - name_left) / letter_scale, gy = (p.y - name_top) / letter_scale;
    const int letter = static_cast<int>(std::floor(gx / letter_advance));
    if (letter < 0 || letter >= static_cast<int>(name.size()) || gy < -1 || gy > 9) return 0;
    const uint8_t* glyph = pc::glyph8x8(static_cast<uint8_t>(name[static_cast<std::size_t>(letter)]));
    const double lx = gx - letter * letter_advance - 0.5, ly = gy - 0.5;
    auto bit = [glyph](int col, int row) {
        if (col < 0 || col > 7 || row < 0 || row > 7) return 0.0;
        return (glyph[row] & (0x80 >> col)) ? 1.0 : 0.0;
    };
    const int x0 = static_cast<int>(std::floor(lx)), y0 = static_cast<int>(std::floor(ly));
    const double fx = lx - x0, fy = ly - y0;
    const double top = bit(x0, y0) + (bit(x0 + 1, y0) - bit(x0, y0)) * fx;
    const double bottom = bit(x0, y0 + 1) + (bit(x0 + 1, y0 + 1) - bit(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

void paint_name(Canvas& c) {
    const Box box{name_left - 12, name_top - 12, width - name_left + 12, name_top + 8 * letter_scale + 12};
    const double letter_height = 7 * letter_scale;

    // A purple glow and a deep shadow lift the name off the stars.
    c.glaze(
        box,
        [](Point p) {
            const double near = 0.6 * (name_field(p) + name_field(p - Point{3, 3}));
            return 0.55 * smoothstep(0.0, 0.5, near);
        },
        [](Point) { return purple; });
    c.fill(
        box,
        [](Point p) {
            return name_field(p - Point{4, 4}) > 0.5;
        },
        [](Point) { return purple; });
    c.fill(
        box, [](Point p) { return name_field(p) > 0.22; }, [](Point) { return red_dark; });

    // The face of the letters: polished metal, bright above a horizon and glowing below it, with
    // bevelled edges lit from the top left.
    c.fill(
        box, [](Point p) { return name_field(p) > 0.5; },
        [&](Point p) {
            const double t = (p.y - name_top) / letter_height;
            Colour base = t < 0.52 ? ramp({yellow, yellow, amber, orange}, t / 0.52)
                                   : ramp({brown, orange, amber, yellow}, (t - 0.52) / 0.48);
            const double d = 0.8;
            const double gx = name_field(p + Point{d, 0}) - name_field(p - Point{d, 0});
            const double gy = name_field(p + Point{0, d}) - name_field(p - Point{0, d});
            const double slope = std::sqrt(gx * gx + gy * gy);
            if (slope < 1e-6) return base;
            // The field rises inward; an edge whose outward side faces up and left catches the light.
            const double facing = (gx * 0.7071 + gy * 0.7071) / slope;
            const double bevel = clamp01(slope * 2.2);
            return facing > 0 ? mix(base, yellow, facing * bevel)
                              : mix(base, red_dark, -facing * bevel * 0.8);
        });
}

// ---- Space --------------------------------------------------------------------------------------

// How deep in the band of the galaxy `p` lies: 1 along its middle, falling off to either side.
double galaxy(Point p) {
    // The band runs from the lower left to the upper right.
    const Point a{-20, 210}, b{340, -10};
    const double off = segment_distance(p, a, b);
    return std::exp(-off * off / (2 * 30.0 * 30.0));
}

void paint_space(Canvas& c) {
    // The galaxy seen edge on: a band of faint light, clumped and torn by dust.
    c.glaze(
        whole,
        [](Point p) {
            const double light = smoothstep(0.3, 0.75, cloud(p * (1 / 30.0), 5));
            const double dust = smoothstep(0.55, 0.75, cloud(p * (1 / 16.0) + Point{40, 9}, 21));
            return galaxy(p) * (0.35 + 0.65 * light) * (1 - 0.7 * dust);
        },
        [](Point p) {
            return mix(Colour{8, 10, 12}, Colour{18, 22, 26}, cloud(p * (1 / 9.0), 33));
        });

    // Stars, thicker within the band.
    Dice dice(1994);
    for (int placed = 0; placed < 330;) {
        const Point at{dice.unit() * width, dice.unit() * height};
        if (dice.unit() > 0.3 + 0.7 * galaxy(at)) continue;
        ++placed;
        const double kind = dice.unit();
        const Colour col = kind < 0.55   ? Colour{16, 20, 22}
                           : kind < 0.85 ? Colour{28, 35, 39}
                           : kind < 0.95 ? sky_blue
                                         : white;
        c.set(static_cast<int>(at.x), static_cast<int>(at.y), col);
    }
    // A few bright ones with rays.
    for (Point at : {Point{22, 76}, Point{300, 80}, Point{168, 66}, Point{196, 164}, Point{12, 182}}) {
        c.glaze(
            {at.x - 4, at.y - 4, at.x + 4, at.y + 4},
            [at](Point p) {
                const double dx = std::abs(p.x - at.x), dy = std::abs(p.y - at.y);
                return (dx < 0.6 ? 1 - dy / 4 : 0) + (dy < 0.6 ? 1 - dx / 4 : 0);
            },
            [](Point) { return white; });
    }
}

// A banded giant rising from the lower right corner, its night side toward us and a crescent of
// day on its upper left.
void paint_planet(Canvas& c) {
    const Point centre{322, 240};
    const double r = 82;
    c.fill(
        {centre.x - r, centre.y - r, centre.x + r, centre.y + r},
        [&](Point p) { return length(p - centre) < r; },
        [&](Point p) {
            const double nx = (p.x - centre.x) / r, ny = (p.y - centre.y) / r;
            const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
            const double lit = clamp01(-0.62 * nx - 0.7 * ny - 0.35 * nz);
            // Bands follow the tilted latitude, stirred a little by the weather.
            const double latitude = ny * 0.93 + nx * 0.37;
            const double band = 0.5 + 0.5 * std::sin(latitude * 30 + 4 * cloud(p * (1 / 12.0), 3));
            const Colour day = mix(orange, amber, band);
            const Colour dusk = mix(Colour{20, 0, 0}, brown, band);
            const Colour night = mix(Colour{4, 2, 2}, Colour{8, 6, 6}, band);
            return lit < 0.3 ? mix(night, dusk, smoothstep(0.0, 0.3, lit))
                             : mix(dusk, day, smoothstep(0.3, 0.75, lit));
        });
}

// ---- The two ships ------------------------------------------------------------------------------

// Steel plates and a flame from white to red, in the colours of the player `trim` belongs to.
ship::Look steel_ship(Colour trim, Colour trim_light) {
    return {trim, trim_light, steel_dark, steel, steel_light, white, {white, yellow, amber, orange, red}};
}

// A shell on its way from one ship to the other, with its trail.
void paint_shell(Canvas& c, Point from, Point head) {
    const Point along = (head - from) * (1 / length(head - from));
    const double trail = length(head - from);
    c.glaze(
        {std::min(from.x, head.x) - 8, std::min(from.y, head.y) - 8, std::max(from.x, head.x) + 8,
         std::max(from.y, head.y) + 8},
        [&](Point p) {
            const double t = dot(p - from, along) / trail;  // 0 at the start, 1 at the shell
            if (t < 0 || t > 1) return 0.0;
            const double across = length(p - (from + along * (t * trail)));
            const double half = 0.4 + 2.2 * t;
            return t * t * (1 - smoothstep(half * 0.4, half, across));
        },
        [&](Point p) {
            return ramp({red, orange, yellow}, dot(p - from, along) / trail);
        });
    c.glaze(
        {head.x - 8, head.y - 8, head.x + 8, head.y + 8},
        [&](Point p) { return 0.7 * (1 - smoothstep(2.5, 7.0, length(p - head))); },
        [](Point) { return amber; });
    c.fill(
        {head.x - 4, head.y - 4, head.x + 4, head.y + 4}, [&](Point p) { return length(p - head) < 2.8; },
        [&](Point p) {
            return length(p - head + Point{0.8, 0.8}) < 1.3 ? white : yellow;
        });
}

// ---- The score panel ----------------------------------------------------------------------------

constexpr Box panel{182, 100, 298, 142};

void paint_score_panel(Canvas& c) {
    // A dark plate with a thin steel rim and rounded corners.
    auto in_plate = [](Point p, double inset) {
        const double r = 5 - inset;
        const double x = std::clamp(p.x, panel.x0 + 5, panel.x1 - 5);
        const double y = std::clamp(p.y, panel.y0 + 5, panel.y1 - 5);
        return length(p - Point{x, y}) < r;
    };
    c.fill(
        panel, [&](Point p) { return in_plate(p, 0); },
        [](Point p) { return p.y < panel.y0 + 2 ? steel_light : steel; });
    c.fill(
        panel, [&](Point p) { return in_plate(p, 1.2); }, [](Point) { return black; });

    paint_text(c, 240 - 16, 106, "WINS", steel_light);
    paint_text(c, first_count_left - 24, counts_top, "P1", sky_blue);
    paint_text(c, counts_right + 8, counts_top, "P2", red_bright);
    // Each count's place is underlined in its player's colour, which keeps two long counts apart.
    for (int x = 0; x < 8 * count_cells - 3; ++x)
        for (int y = counts_top + 10; y < counts_top + 12; ++y) {
            c.set(first_count_left + 1 + x, y, deep_blue);
            c.set(second_count_left + 1 + x, y, red);
        }
}

void paint_prompt(Canvas& c) {
    constexpr std::string_view prompt = "SPACE to play, X to quit";
    const int x = (width - 8 * static_cast<int>(prompt.size())) / 2, y = 184;
    paint_label(c, x, y, prompt, steel_light);
    // The two keys stand out.
    paint_text(c, x, y, "SPACE", yellow);
    paint_text(c, x + 8 * 15, y, "X", yellow);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    Canvas canvas(width, height, black);
    paint_space(canvas);
    paint_planet(canvas);
    paint_name(canvas);
    paint_shell(canvas, {84, 116}, {112, 106});
    ship::paint_lit(canvas, {{54, 128}, -0.35, 1.6}, steel_ship(deep_blue, sky_blue));
    ship::paint_lit(canvas, {{146, 94}, pi - 0.25, 1.6}, steel_ship(red, red_bright));
    paint_score_panel(canvas);
    paint_prompt(canvas);

    const Palette palette(title_palette_colours.data(), static_cast<int>(title_palette_colours.size()));
    return write_file(argv[1], palette.indices(canvas, 1.8)) ? 0 : 1;
}
