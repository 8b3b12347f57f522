// The cost of one match frame as a plain program, without a benchmark library, so that the very
// same code can be timed natively and in the browser's engine (compiled to WebAssembly with the
// browser module's own options, run by node).
//
// Prints the median of several rounds, in nanoseconds a frame, for the ships at their start and
// close together.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "graph/ptrgraph.h"
#include "match_scene.h"
#include "support/null_host.h"

namespace {

double nanoseconds_a_frame(bool close) {
    constexpr int frames = 2000, rounds = 9;
    PoweredMachine machine(0);
    bench::start(close);
    zorvane::left1 = 1;  // both turn keys held: the key step turns the ships
    zorvane::left2 = 1;
    std::vector<double> round_ns;
    for (int r = 0; r < rounds; ++r) {
        const auto begin = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f) {
            zorvane::matchframe();
            bench::hold_the_scene();
        }
        const auto end = std::chrono::steady_clock::now();
        round_ns.push_back(std::chrono::duration<double, std::nano>(end - begin).count() / frames);
    }
    std::sort(round_ns.begin(), round_ns.end());
    return round_ns[rounds / 2];
}

}  // namespace

int main() {
    const double start = nanoseconds_a_frame(false), close = nanoseconds_a_frame(true);
    std::printf("frame: %.0f ns (ships at their start), %.0f ns (ships close)\n", start, close);
    return 0;
}
