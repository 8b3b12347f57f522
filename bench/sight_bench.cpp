// What sight costs on one copy of the screen: the frame benchmark's scene (both ships turning, a
// shell in flight and a blast), its copies recorded first, then seen one after another.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "game/game.h"
#include "game/pictures.h"
#include "graph/ptrgraph.h"
#include "match_scene.h"
#include "pc/pc.h"
#include "sight/scene.h"
#include "support/null_host.h"

using namespace zorvane;
using namespace bench;

namespace {

struct Copies {
    std::vector<std::array<uint8_t, 65536>> video;
    std::array<pc::RGB, 256> dac;
    std::vector<pc::ScreenView> views;
};

// The screens of `frames` frames of the scene, as a host is handed them.
Copies record(bool close, int frames) {
    Copies c;
    PoweredMachine m(0);
    ptrinitgraph();
    pal();
    start(close);
    left1 = 1;
    left2 = 1;
    for (int i = 0; i < frames; ++i) {
        matchframe();
        hold_the_scene();
        const pc::ScreenView screen = pc::screen();
        c.video.emplace_back();
        std::memcpy(c.video.back().data(), screen.video, 65536);
        std::memcpy(c.dac.data(), screen.dac, sizeof c.dac);
    }
    const pc::ScreenView screen = pc::screen();
    for (auto& v : c.video) {
        pc::ScreenView view = screen;
        view.video = v.data();
        view.dac = c.dac.data();
        c.views.push_back(view);
    }
    return c;
}

// Sixteen copies in turn: few enough to stay in the cache, as the copy a host hands sight has
// just been written there.
void BM_SightPerCopy(benchmark::State& state) {
    const Copies copies = record(state.range(0) != 0, 16);
    sight::Sight sight;
    size_t i = 0;
    for (auto _ : state) {
        const sight::Scene& scene = sight.see(copies.views[i]);
        benchmark::DoNotOptimize(&scene);
        i = (i + 1) % copies.views.size();
    }
}
BENCHMARK(BM_SightPerCopy)->Arg(0)->Arg(1)->ArgName("close");

// The same copy again and again: the icons have not turned, so their headings are not read anew.
void BM_SightSameCopy(benchmark::State& state) {
    const Copies copies = record(state.range(0) != 0, 1);
    sight::Sight sight;
    for (auto _ : state) {
        const sight::Scene& scene = sight.see(copies.views[0]);
        benchmark::DoNotOptimize(&scene);
    }
}
BENCHMARK(BM_SightSameCopy)->Arg(0)->Arg(1)->ArgName("close");

}  // namespace
