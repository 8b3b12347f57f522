// Truncation of a wide floating value to an integer, toward zero, as the game's arithmetic asks.
// Values beyond the integer's range (never met in a match, but nothing bounds the arena) are
// held at its ends instead of being left undefined; NaN becomes 0.
#pragma once

#include <cstdint>
#include <limits>

namespace zorvane {

template <typename Int>
Int trunc_to(double value) {
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    // 2^(bits-1), exactly representable: every double below it truncates into range.
    constexpr double beyond = -lowest;
    if (!(value == value)) return 0;
    if (value <= lowest) return std::numeric_limits<Int>::min();
    if (value >= beyond) return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

}  // namespace zorvane
