// The arena as a player reckons it: world units, x to the right, y down, headings in radians
// counterclockwise on the screen, so that a heading h moves a body along (cos h, -sin h).
#pragma once

#include <algorithm>
#include <cmath>

namespace computer {

constexpr double pi = 3.141592653589793;
constexpr double turn_step = 2.8125 * pi / 180.0;  // a frame with a turn key held
constexpr double blast_reach = 30.0;               // a blast hurts a ship closer than this on both axes
constexpr int shell_life = 500;                    // frames a shell flies before it bursts by itself
constexpr double most_charge = 7.9;

struct Vec {
    double x = 0, y = 0;
    Vec operator+(Vec o) const { return {x + o.x, y + o.y}; }
    Vec operator-(Vec o) const { return {x - o.x, y - o.y}; }
    Vec operator*(double k) const { return {x * k, y * k}; }
    double length() const { return std::hypot(x, y); }
    // The larger of the two axes: a blast hurts what is closer than blast_reach in this sense.
    double reach() const { return std::max(std::fabs(x), std::fabs(y)); }
};

inline Vec along(double heading, double speed) { return {speed * std::cos(heading), -speed * std::sin(heading)}; }
// The heading that points from the origin along `v`.
inline double heading_of(Vec v) { return std::atan2(-v.y, v.x); }
// An angle brought into -pi..pi.
inline double wrapped(double a) { return std::remainder(a, 2.0 * pi); }

}  // namespace computer
