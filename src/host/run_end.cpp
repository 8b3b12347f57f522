/*
 * Converts a stamp's double to an integer and compares it with the bus point's counter of the same
 * kind; also words file errors.
 */
#include "host/run_end.h"

#include <cmath>
#include <limits>

#include "host/quoted.h"

namespace host {

int64_t stamp_ns(double ms) {
    const double ns = ms * 1e6;
    // The negated test also sends NaN here, before llround could meet a value it cannot hold.
    if (!(ns < 9.2e18)) return std::numeric_limits<int64_t>::max();
    if (ns <= 0) return 0;
    return std::llround(ns);
}

uint64_t stamp_count(double count) {
    if (!(count < 1.8e19)) return std::numeric_limits<uint64_t>::max();
    if (count <= 0) return 0;
    // The fraction is dropped: a stamp of 2.9 copies is reached at 2.
    return static_cast<uint64_t>(count);
}

bool stamp_reached(const Stamp& s, const pc::BusPoint& at) {
    switch (s.kind) {
    case Stamp::ms: return at.time_ns >= stamp_ns(s.value);
    case Stamp::copies: return at.copies >= stamp_count(s.value);
    case Stamp::steps: return at.step >= stamp_count(s.value);
    }
    return false;
}

std::string write_failure(const std::string& path, const std::string& error) {
    // An empty path is found in any text, so the error then stands alone.
    if (error.find(path) != std::string::npos) return error;
    return "cannot write " + quote(path) + ": " + error;
}

}  // namespace host
