// Paints the five faces of the intro's turning cube and writes them as cube.raw: five pictures
// of 50x50 bytes, row by row, each byte an index into the intro's palette.
//
// The intro has only pale lilac greys, a red-to-orange ramp and white to work with, so the faces
// are drawn like enamel badges: red and orange figures on a lilac plate, lit from the top left,
// each plate with a red rim so that the cube's edges show while it turns.
//
// Usage: gen_cube <output file>
#include <cmath>
#include <vector>

#include "program_palette.h"
#include "raster.h"
#include "ship_shape.h"

using namespace art;

namespace {

constexpr int side = 50;
const Box whole{0, 0, side, side};

// The colours the faces are painted in; the palette match picks the nearest entries.
constexpr Colour screen_lilac{39, 30, 49};
constexpr Colour plate_light{53, 51, 59};
constexpr Colour plate_mid{49, 45, 55};
constexpr Colour plate_dark{43, 37, 51};
constexpr Colour red_dark{45, 0, 0};
constexpr Colour red{51, 7, 0};
constexpr Colour orange{57, 13, 0};
constexpr Colour orange_light{63, 20, 0};
constexpr Colour white{63, 63, 63};

// Light comes from the top left and a little from the viewer.
struct Light {
    double x = -0.55, y = -0.65, z = 0.52;
} constexpr light;

// How brightly a sphere at `centre` is lit at `p`, 0 in its shadow to 1 where it faces the light.
double sphere_lighting(Point p, Point centre, double radius) {
    const double nx = (p.x - centre.x) / radius, ny = (p.y - centre.y) / radius;
    const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    return clamp01(nx * light.x + ny * light.y + nz * light.z);
}

void paint_plate(Canvas& c) {
    // A soft diagonal shading, lighter toward the light.
    c.glaze(
        whole, [](Point) { return 1.0; },
        [](Point p) {
            return ramp({plate_light, plate_mid, plate_dark}, (p.x + p.y) / (2.0 * side));
        });
}

void paint_stars(Canvas& c, std::initializer_list<Point> stars) {
    for (Point s : stars)
        c.fill(
            {s.x - 2, s.y - 2, s.x + 2, s.y + 2}, [s](Point p) { return length(p - s) < 0.75; },
            [](Point) { return white; });
}

// A four-pointed glint: two thin crossing diamonds.
void paint_sparkle(Canvas& c, Point at, double size) {
    c.fill(
        {at.x - size, at.y - size, at.x + size, at.y + size},
        [at, size](Point p) {
            const double dx = std::abs(p.x - at.x), dy = std::abs(p.y - at.y);
            return dx / size + dy / (size * 0.22) < 1 || dy / size + dx / (size * 0.22) < 1;
        },
        [](Point) { return white; });
}

// The rim: a red line round the plate, a light bevel on the top and left, a shadow on the other two.
void paint_rim(Canvas& c) {
    for (int i = 0; i < side; ++i) {
        c.set(i, 1, mix(c.at(i, 1), plate_light, 0.8));
        c.set(1, i, mix(c.at(1, i), plate_light, 0.8));
        c.set(i, side - 2, mix(c.at(i, side - 2), plate_dark, 0.8));
        c.set(side - 2, i, mix(c.at(side - 2, i), plate_dark, 0.8));
    }
    for (int i = 0; i < side; ++i) {
        c.set(i, 0, red_dark);
        c.set(0, i, red_dark);
        c.set(i, side - 1, red_dark);
        c.set(side - 1, i, red_dark);
    }
}

// ---- Face 1: a duelling ship seen from above, under thrust ---------------------------------------

void paint_ship_face(Canvas& c) {
    paint_plate(c);
    paint_stars(c, {{7, 8}, {40, 42}, {12, 30}, {44, 7}, {30, 6}, {6, 44}});

    const Placement placed{{26, 24}, -pi / 4, 1.0};
    auto in_ship = [&](auto test) { return [&, test](Point p) { return test(placed.local(p)); }; };

    ship::paint_jets(c, whole, placed, {16, 10, 0.75, 0.5}, [](double along, double core) {
        return ramp({white, orange_light, orange, red}, along * 1.3 - core * 0.3);
    });

    for (int side : {-1, 1}) {
        const auto wing = ship::wing(side);
        c.fill(whole, in_ship([&wing](Point q) { return inside_polygon(wing, q); }), [&, side](Point p) {
            const Point q = placed.local(p);
            const bool lit = side < 0;  // the upper wing faces the light
            // The leading edge catches the light; a panel line runs along the wing.
            if (segment_distance(q, wing[0], wing[1]) < 1.1) return lit ? orange_light : orange;
            if (std::abs(std::abs(q.y) - 7) < 0.45 && q.x < 0) return red_dark;
            return lit ? red : mix(red, red_dark, 0.6);
        });
    }

    // The engines, lit like cylinders: brighter on the side toward the light.
    for (int side : {-1, 1})
        c.fill(whole, in_ship([side](Point q) { return ship::in_pod(q, side); }), [&, side](Point p) {
            const double across = (placed.local(p).y - ship::pod_offset * side) / ship::pod_radius;
            return ramp({red_dark, red, orange, white}, clamp01(0.5 - across * 0.5));
        });

    // The hull, with a spine that shines.
    c.fill(whole, in_ship([](Point q) { return inside_polygon(ship::hull(), q); }), [&](Point p) {
        const Point q = placed.local(p);
        const double across = q.y / std::max(ship::hull_half_width(q.x), 0.5);
        const double lit = clamp01(0.72 - across * 0.45 - std::abs(across) * 0.3);
        return ramp({red_dark, red, orange, orange_light, white}, lit);
    });

    c.fill(whole, in_ship(ship::in_canopy),
           [&](Point p) { return placed.local(p).y < -0.2 ? white : plate_mid; });

    paint_rim(c);
}

// ---- Face 2: a ringed planet ----------------------------------------------------------------------

void paint_planet_face(Canvas& c) {
    paint_plate(c);
    paint_stars(c, {{6, 6}, {43, 44}, {9, 40}, {21, 5}, {45, 24}});

    const Point centre{24, 27};
    const double radius = 13;
    const Placement ring{centre, -0.32, 1.0};
    auto on_ring = [&](Point p, bool far_half) {
        const Point q = ring.local(p);
        if ((q.y < 0) != far_half) return false;
        const double r = std::sqrt(q.x * q.x / (23.0 * 23.0) + q.y * q.y / (8.0 * 8.0));
        return r > 0.62 && r < 1.0 && !(r > 0.80 && r < 0.85);
    };
    auto ring_paint = [&](Point p) {
        const Point q = ring.local(p);
        const double r = std::sqrt(q.x * q.x / (23.0 * 23.0) + q.y * q.y / (8.0 * 8.0));
        const Colour band = r > 0.85 ? white : plate_mid;
        // The planet's shadow falls on the ring behind it, to the lower right.
        return q.x > 0 && q.y > 0 && q.x < radius + 2 ? mix(band, plate_dark, 0.6) : band;
    };

    c.fill(
        whole, [&](Point p) { return on_ring(p, true); }, ring_paint);

    // The globe: lit from the top left, with bands of weather across it.
    c.fill(
        {centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius},
        [&](Point p) { return length(p - centre) < radius; },
        [&](Point p) {
            const double lit = sphere_lighting(p, centre, radius);
            const double bands = 0.09 * std::sin((p.y - centre.y + 0.35 * (p.x - centre.x)) * 0.9);
            return ramp({red_dark, red_dark, red, orange, orange_light, white}, lit * 0.92 + bands);
        });

    c.fill(
        whole, [&](Point p) { return on_ring(p, false); }, ring_paint);

    // A small moon keeping its distance.
    const Point moon{41, 10};
    c.fill(
        {moon.x - 4, moon.y - 4, moon.x + 4, moon.y + 4}, [&](Point p) { return length(p - moon) < 3.4; },
        [&](Point p) {
            return ramp({screen_lilac, plate_mid, plate_light, white}, sphere_lighting(p, moon, 3.4));
        });

    paint_rim(c);
}

// ---- Face 3: a shell in flight, leaving a trail of smoke --------------------------------------------

void paint_shell_face(Canvas& c) {
    paint_plate(c);
    paint_stars(c, {{40, 40}, {8, 10}, {44, 30}, {24, 4}, {15, 22}});

    const Point head{33, 17};
    const Point tail{6, 44};
    const Point along = (head - tail) * (1 / length(head - tail));
    const Point normal{-along.y, along.x};
    const double trail_length = length(head - tail);

    // Speed lines beside the trail.
    for (double offset : {-10.0, 9.0, 14.0}) {
        const Point a = tail + normal * offset + along * 8, b = head + normal * offset - along * 12;
        c.glaze(
            whole, [&, a, b](Point p) { return 0.8 * (1 - smoothstep(0.3, 0.8, segment_distance(p, a, b))); },
            [](Point) { return plate_light; });
    }

    // Puffs of smoke, each smaller and cooler than the one before, back toward the tail.
    Dice dice(7);
    double r = 4.0, distance = 5.5 + 4.0;
    for (int i = 0; i < 7 && distance < trail_length; ++i) {
        const double t = distance / trail_length;
        const Point at = head - along * distance + normal * ((dice.unit() - 0.5) * 3 * t);
        const Colour col = ramp({orange_light, orange, red, red_dark}, t * 1.2);
        c.fill(
            {at.x - r, at.y - r, at.x + r, at.y + r}, [at, r](Point p) { return length(p - at) < r; },
            [at, r, col, t](Point p) {
                // Each puff is lit on its top left like the rest.
                return mix(col, white, sphere_lighting(p, at, r) * 0.45 * (1 - t));
            });
        const double next = r * 0.74;
        distance += r + next + 1.2;
        r = next;
    }

    // A glow round the shell, then the shell itself, hot and round.
    c.glaze(
        whole, [&](Point p) { return 0.85 * (1 - smoothstep(5.0, 10.0, length(p - head))); },
        [](Point) { return white; });
    const double shell = 5.5;
    c.fill(
        {head.x - shell, head.y - shell, head.x + shell, head.y + shell},
        [&](Point p) { return length(p - head) < shell; },
        [&](Point p) {
            return ramp({red_dark, red, orange, orange_light, white}, sphere_lighting(p, head, shell) * 1.05);
        });

    paint_rim(c);
}

// ---- Face 4: a blast -------------------------------------------------------------------------------

// A star outline with `points` tips, alternating between the two radii, turned by `turn`.
std::vector<Point> burst(Point centre, int points, double outer, double inner, double turn, uint32_t seed) {
    Dice dice(seed);
    std::vector<Point> outline;
    for (int i = 0; i < points * 2; ++i) {
        const double a = turn + pi * i / points;
        const double r = (i % 2 == 0 ? outer : inner) * (0.82 + 0.3 * dice.unit());
        outline.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return outline;
}

void paint_blast_face(Canvas& c) {
    paint_plate(c);
    const Point centre{25, 25};

    // The shock front, a pale ring racing outward.
    c.glaze(
        whole, [&](Point p) { return 0.9 * (1 - smoothstep(0.4, 1.6, std::abs(length(p - centre) - 21))); },
        [](Point) { return white; });

    // Debris thrown clear of the fire.
    Dice dice(11);
    for (int i = 0; i < 8; ++i) {
        const double a = 2 * pi * (i + 0.3 * dice.unit()) / 8 + 0.2;
        const double d = 16.5 + 3 * dice.unit();
        const Point at{centre.x + d * std::cos(a), centre.y + d * std::sin(a)};
        const std::vector<Point> chip{rotated(at + Point{-1.6, -0.6}, at, a * 3),
                                      rotated(at + Point{1.4, -1.0}, at, a * 3),
                                      rotated(at + Point{0.4, 1.4}, at, a * 3)};
        c.fill(
            {at.x - 3, at.y - 3, at.x + 3, at.y + 3}, [chip](Point p) { return inside_polygon(chip, p); },
            [](Point) { return red_dark; });
    }

    const auto outer = burst(centre, 11, 19, 9, 0.1, 3);
    const auto middle = burst(centre, 9, 14, 6.5, 0.45, 5);
    const auto inner = burst(centre, 7, 9, 4.5, 0.2, 9);
    c.fill(
        whole, [&](Point p) { return inside_polygon(outer, p); },
        [&](Point p) {
            return ramp({red, red_dark}, length(p - centre) / 19);
        });
    c.fill(
        whole, [&](Point p) { return inside_polygon(middle, p); },
        [&](Point p) {
            return ramp({orange_light, orange, red}, length(p - centre) / 14);
        });
    c.fill(
        whole, [&](Point p) { return inside_polygon(inner, p); },
        [&](Point p) {
            return ramp({white, orange_light, orange_light}, length(p - centre) / 9);
        });
    c.fill(
        whole, [&](Point p) { return length(p - centre) < 3.2; }, [](Point) { return white; });

    paint_rim(c);
}

// ---- Face 5: the game's emblem ---------------------------------------------------------------------

void paint_emblem_face(Canvas& c) {
    paint_plate(c);
    const Point centre{25, 25};

    // A round badge: a red ring round a lighter disc.
    c.fill(
        whole, [&](Point p) { return length(p - centre) < 21.5; }, [](Point) { return red_dark; });
    c.fill(
        whole, [&](Point p) { return length(p - centre) < 19.8; },
        [&](Point p) {
            return ramp({white, plate_light, plate_mid}, (length(p - centre + Point{6, 6}) / 28));
        });

    // A bold Z, its thick strokes joined by a sharp diagonal.
    const std::vector<Point> zed{{13, 12},   {37.5, 12}, {37.5, 17.5}, {21.5, 32.5}, {37.5, 32.5},
                                 {37.5, 38}, {12.5, 38}, {12.5, 32.5}, {28.5, 17.5}, {13, 17.5}};
    auto edge_distance = [&](Point p) {
        double d = 1e9;
        for (std::size_t i = 0, j = zed.size() - 1; i < zed.size(); j = i++)
            d = std::min(d, segment_distance(p, zed[i], zed[j]));
        return d;
    };
    // Its shadow, cast down and to the right.
    c.fill(
        whole,
        [&](Point p) {
            return inside_polygon(zed, p - Point{1.5, 1.5});
        },
        [](Point) { return plate_dark; });
    c.fill(
        whole, [&](Point p) { return inside_polygon(zed, p); },
        [&](Point p) {
            if (edge_distance(p) < 1.1) return red_dark;
            return ramp({orange_light, orange, red}, (p.y - 12) / 26);
        });
    // A glint along the top of the upper bar.
    c.fill(
        whole, [](Point p) { return p.x > 14.5 && p.x < 36 && p.y > 13.2 && p.y < 14.2; },
        [](Point) { return white; });

    paint_sparkle(c, {8, 8}, 4.5);
    paint_sparkle(c, {42, 42}, 3.5);

    paint_rim(c);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    const Palette palette(intro_colours.data(), static_cast<int>(intro_colours.size()));
    using Painter = void (*)(Canvas&);
    const Painter faces[] = {paint_ship_face, paint_planet_face, paint_shell_face, paint_blast_face,
                             paint_emblem_face};
    std::vector<uint8_t> bytes;
    for (Painter paint : faces) {
        Canvas canvas(side, side, screen_lilac);
        paint(canvas);
        const auto face = palette.indices(canvas);
        bytes.insert(bytes.end(), face.begin(), face.end());
    }
    return write_file(argv[1], bytes) ? 0 : 1;
}
