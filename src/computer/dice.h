// The computer's chance: a small generator of its own (splitmix64), so that the same seed gives
// the same choices on every build and library.
#pragma once

#include <cmath>
#include <cstdint>

namespace computer {

class Dice {
public:
    explicit Dice(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= u < 1
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // 0..most, each alike
    int upto(int most) { return most <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(most + 1)); }
    bool chance(double p) { return uniform() < p; }
    // About normal, from the sum of four uniforms (no library's own distribution, whose results differ).
    double spread(double sigma) {
        const double s = uniform() + uniform() + uniform() + uniform() - 2.0;
        return s * sigma * std::sqrt(3.0);
    }

private:
    uint64_t state_;
};

}  // namespace computer
