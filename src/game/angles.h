// Headings are kept in degrees, as the players turn them; the trigonometry takes radians.
#pragma once

namespace zorvane {

inline constexpr double pi = 3.141592653589793;

// The float heading widened to double before it is scaled.
inline double radians(float deg) { return deg * pi / 180.0f; }

}  // namespace zorvane
