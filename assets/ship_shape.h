// The outline of a duelling ship as the pictures draw it: seen from above, nose toward +x, in
// units of about a pixel at scale 1, centred near (0,0). The intro's cube and the title picture
// colour it each in their own palette.
#pragma once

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

}  // namespace art::ship
