// The outline of a duelling ship as the pictures draw it: seen from above, nose toward +x, in
// units of about a pixel at scale 1, centred near (0,0). The intro's cube and the title picture
// colour it each in their own palette.
#pragma once

#include <cmath>
#include <vector>

#include "raster.h"

namespace art::ship {

// The engines ride on the wing tips, this far from the centre line.
constexpr double pod_offset = 12.5;
constexpr double pod_radius = 2.1;
constexpr double pod_front = -1, pod_back = -11;

// The hull ends in a blunt stern at x = stern, where the main jet leaves.
constexpr double stern = -14.5;
constexpr double nose = 20;

inline const std::vector<Point>& hull() {
    static const std::vector<Point> outline{{nose, 0},    {9, -4},    {-10, -4.6}, {stern, -3.2},
                                            {stern, 3.2}, {-10, 4.6}, {9, 4}};
    return outline;
}

// Delta wings swept back from the hull to the engines; side -1 is the upper wing, +1 the lower.
inline std::vector<Point> wing(int side) {
    const double s = side;
    return {{9, 3 * s}, {-6, (pod_offset + 1) * s}, {-12, (pod_offset + 1) * s}, {-11, 3 * s}};
}

// Half the hull's width at `x` along it.
inline double hull_half_width(double x) { return x > 9 ? 4 * (nose - x) / (nose - 9) : 4.6; }

inline bool in_canopy(Point q) {
    const double dx = (q.x - 6) / 3.6, dy = q.y / 2.0;
    return dx * dx + dy * dy < 1;
}

inline bool in_pod(Point q, int side) {
    return segment_distance(q, {pod_back, pod_offset * side}, {pod_front, pod_offset * side}) < pod_radius;
}

// How a picture draws the exhaust: the jets' lengths, how they narrow, how soft their edge is.
struct JetStyle {
    double hull_reach, engine_reach;  // the main jet's length, the engines' jets' length
    double taper;                     // how much of its width a jet loses toward its tip
    double soft_from;                 // the part of the half width from which the edge fades
};

// The exhaust: a long jet from the hull and two short ones from the engines. `colour(along, core)`
// gives the jet's colour, `along` 0 at the nozzle and 1 at the tip, `core` 1 on its centre line.
template <class JetColour>
void paint_jets(Canvas& c, const Box& box, const Placement& at, const JetStyle& style, JetColour colour) {
    for (double jet_y : {0.0, -pod_offset, pod_offset}) {
        const double start = jet_y == 0 ? stern : pod_back - 1;
        const double reach = jet_y == 0 ? style.hull_reach : style.engine_reach;
        const double half_width = jet_y == 0 ? 3.0 : 2.0;
        c.glaze(
            box,
            [&, jet_y, start, reach, half_width](Point p) {
                const Point q = at.local(p);
                const double along = (start - q.x) / reach;
                if (along < 0 || along > 1) return 0.0;
                const double across = std::abs(q.y - jet_y) / (half_width * (1 - along * style.taper));
                return (1 - along * along) * (1 - smoothstep(style.soft_from, 1.0, across));
            },
            [&, jet_y, start, reach](Point p) {
                const Point q = at.local(p);
                const double along = (start - q.x) / reach;
                const double core = 1 - std::abs(q.y - jet_y) / 2.0;
                return colour(along, core);
            });
    }
}

}  // namespace art::ship
