// A ship painted in full, as the title shows it: steel plates lit from the top left, the
// player's colour on the leading edges, the engines' tips and a band behind the canopy, and the
// exhaust burning out from the nozzles. The title's two ships and the icon are painted so.
#pragma once

#include <array>
#include <cmath>

#include "raster.h"
#include "ship_shape.h"

namespace art::ship {

struct Look {
    Colour trim, trim_light;                       // the player's colour, in shadow and lit
    Colour steel_dark, steel, steel_light, glint;  // the plates, from shadow to highlight
    std::array<Colour, 5> flame;                   // the exhaust from the nozzle to the tip
};

// Lit from the top left in screen terms: how much the side `side` of a part faces the light.
inline double facing_light(const Placement& at, int side) {
    // Local -y points along the turned ship's left; compare it with the direction of the light.
    const Point left = rotated({0, -1}, {0, 0}, at.angle);
    return dot(left, Point{-0.7071, -0.7071}) * -side;
}

inline void paint_lit(Canvas& c, const Placement& at, const Look& look) {
    const Box box = at.reach(30);
    auto in = [&](auto test) { return [&, test](Point p) { return test(at.local(p)); }; };

    paint_jets(c, box, at, {20, 12, 0.7, 0.45}, [&](double along, double core) {
        const auto& f = look.flame;
        return ramp({f[0], f[1], f[2], f[3], f[4]}, along * 1.3 - core * 0.3);
    });

    const double upper_lit = facing_light(at, -1);  // how well the upper wing faces the light
    for (int side : {-1, 1}) {
        const auto outline = wing(side);
        const double lit = side < 0 ? upper_lit : -upper_lit;
        c.fill(box, in([&outline](Point q) { return inside_polygon(outline, q); }), [&, side, lit](Point p) {
            const Point q = at.local(p);
            if (segment_distance(q, outline[0], outline[1]) < 1.0) return lit > 0 ? look.trim_light : look.trim;
            if (std::abs(q.y * side - 7) < 0.5 && q.x < 0) return look.steel_dark;
            // A stripe of the player's colour near the tip.
            if (std::abs(q.y * side - 10) < 0.9 && q.x < -3) return look.trim;
            return mix(look.steel, lit > 0 ? look.steel_light : look.steel_dark, std::abs(lit) * 0.7);
        });
    }

    for (int side : {-1, 1})
        c.fill(box, in([side](Point q) { return in_pod(q, side); }), [&, side](Point p) {
            const Point q = at.local(p);
            const double across = (q.y - pod_offset * side) / pod_radius;
            const double lit = clamp01(0.5 + across * 0.5 * (upper_lit > 0 ? -1 : 1));
            if (q.x > pod_front - 1.8) return ramp({look.trim, look.trim_light}, lit);
            return ramp({look.steel_dark, look.steel, look.steel_light, look.glint}, lit);
        });

    c.fill(box, in([](Point q) { return inside_polygon(hull(), q); }), [&](Point p) {
        const Point q = at.local(p);
        const double across = q.y / std::max(hull_half_width(q.x), 0.5);
        const double toward = upper_lit > 0 ? -across : across;  // 1 on the lit flank
        const double lit = clamp01(0.55 + toward * 0.35 - std::abs(across) * 0.2);
        // A band of the player's colour across the hull behind the canopy.
        if (q.x > -2 && q.x < 0.5) return mix(look.trim, look.trim_light, lit);
        return ramp({look.steel_dark, look.steel, look.steel_light, look.glint}, lit);
    });

    c.fill(box, in(in_canopy), [&](Point p) {
        const Point q = at.local(p);
        return (upper_lit > 0 ? q.y < -0.3 : q.y > 0.3) ? look.glint : look.trim_light;
    });
}

}  // namespace art::ship
