// One frame of a match, the match loop's own, its parts, and the bare minimum any frame must do:
// clear and copy 64,000 bytes and turn two 60x60 pictures.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "game/game.h"
#include "game/pictures.h"
#include "graph/ptrgraph.h"
#include "match_scene.h"
#include "support/null_host.h"

using namespace zorvane;
using namespace bench;

namespace {

void BM_Frame(benchmark::State& state) {
    PoweredMachine m(0);
    start(state.range(0) != 0);
    left1 = 1;  // both turn keys held: the key step turns the ships
    left2 = 1;
    for (auto _ : state) {
        matchframe();
        hold_the_scene();
    }
    benchmark::DoNotOptimize(scr);
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->ArgName("close");

void BM_Calcrotate(benchmark::State& state) {
    resetgame();
    for (auto _ : state) {
        s[0].calcrotate();
        s[1].calcrotate();
        turn();
    }
    benchmark::DoNotOptimize(s);
}
BENCHMARK(BM_Calcrotate);

void BM_Screenall(benchmark::State& state) {
    start(state.range(0) != 0);
    for (auto _ : state) {
        std::memset(scr, 0, sizeof scr);
        screenall();
        hold_the_scene();
    }
    benchmark::DoNotOptimize(scr);
}
BENCHMARK(BM_Screenall)->Arg(0)->Arg(1)->ArgName("close");

void BM_Ptrshow(benchmark::State& state) {
    PoweredMachine m(0);
    for (auto _ : state) ptrshow();
}
BENCHMARK(BM_Ptrshow);

void BM_HandleAndShells(benchmark::State& state) {
    start(false);
    for (auto _ : state) {
        s[0].handle();
        s[1].handle();
        b[0].fly();
        b[1].fly();
        turn();
        b[0].lifetime = 500;
    }
    benchmark::DoNotOptimize(s);
}
BENCHMARK(BM_HandleAndShells);

// ---- The bare minimum ------------------------------------------------------------------------

unsigned char back[64000];
unsigned char video[64000];
unsigned char turned[2][60][60];

// A plain rotation: every destination pixel fetches one source pixel.
void rotate(unsigned char (&out)[60][60], double deg) {
    const double a = deg * 3.141592653589793 / 180.0;
    const double sn = std::sin(a), cs = std::cos(a);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const int sx = static_cast<int>((x - 30) * cs - (y - 30) * sn + 20.0);
            const int sy = static_cast<int>((x - 30) * sn + (y - 30) * cs + 20.0);
            out[y][x] = (0 <= sx && sx < 40 && 0 <= sy && sy < 40) ? shippic[sy][sx] : 0;
        }
}

void BM_Minimum(benchmark::State& state) {
    double deg = 0;
    for (auto _ : state) {
        std::memset(back, 0, sizeof back);
        benchmark::ClobberMemory();
        std::memcpy(video, back, sizeof video);
        rotate(turned[0], deg);
        rotate(turned[1], deg + 180);
        deg += 2.8125;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(video);
    benchmark::DoNotOptimize(turned);
}
BENCHMARK(BM_Minimum);

}  // namespace

namespace {

// The two halves of the minimum, to tell the machine's copy from the game's own work.
void BM_MinimumClearAndCopy(benchmark::State& state) {
    for (auto _ : state) {
        std::memset(back, 0, sizeof back);
        benchmark::ClobberMemory();
        std::memcpy(video, back, sizeof video);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MinimumClearAndCopy);

void BM_MinimumRotations(benchmark::State& state) {
    double deg = 0;
    for (auto _ : state) {
        rotate(turned[0], deg);
        rotate(turned[1], deg + 180);
        deg += 2.8125;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MinimumRotations);

}  // namespace
