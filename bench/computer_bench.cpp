// What the computer costs a copy, beside the frame itself (frame_bench.cpp): sight reading the
// screen, and a player making up its mind from what sight says. The screens are a match's own,
// made by the game's frame beforehand, so that only the computer's work is timed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "computer/player.h"
#include "game/game.h"
#include "game/pictures.h"
#include "match_scene.h"
#include "pc/machine.h"
#include "sight/scene.h"
#include "support/null_host.h"

using namespace zorvane;

namespace {

constexpr int screens_made = 256;

// A match's screens, ships circling, a shell flying and one bursting, as video memory held them.
struct Screens {
    std::vector<std::vector<uint8_t>> video;
    std::vector<pc::RGB> dac;
    explicit Screens(bool close) {
        PoweredMachine m(0);
        pal();
        bench::start(close);
        left1 = 1;
        left2 = 1;
        for (int i = 0; i < screens_made; ++i) {
            matchframe();
            bench::hold_the_scene();
            const pc::ScreenView view = pc::screen();
            video.emplace_back(view.video, view.video + 65536);
            if (dac.empty()) dac.assign(view.dac, view.dac + 256);
        }
    }
    pc::ScreenView view(int i) const {
        static const uint16_t text[pc::text_columns * pc::text_rows] = {};
        return {0x13, video[static_cast<std::size_t>(i)].data(), dac.data(), text, 0, 0, static_cast<uint64_t>(i)};
    }
};

const Screens& screens(bool close) {
    static const Screens far(false), near(true);
    return close ? near : far;
}

void BM_Sight(benchmark::State& state) {
    const Screens& made = screens(state.range(0) != 0);
    sight::Sight sight;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sight.see(made.view(i)));
        i = (i + 1) % screens_made;
    }
}
BENCHMARK(BM_Sight)->Arg(0)->Arg(1)->ArgName("close");

// One player's choice from a scene; the scenes are sight's of the match's screens.
void BM_Player(benchmark::State& state) {
    const Screens& made = screens(state.range(0) != 0);
    sight::Sight sight;
    std::vector<sight::Scene> scenes;
    for (int i = 0; i < screens_made; ++i) scenes.push_back(sight.see(made.view(i)));
    for (sight::Scene& s : scenes) s.showing = sight::Showing::match;  // whatever sight can read yet
    computer::Player player(computer::Level::hard, 1, 1);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(player.play(scenes[static_cast<std::size_t>(i)]));
        i = (i + 1) % screens_made;
    }
}
BENCHMARK(BM_Player)->Arg(0)->Arg(1)->ArgName("close");

// All of it for one computer player: sight, then the player.
void BM_ComputerCopy(benchmark::State& state) {
    const Screens& made = screens(state.range(0) != 0);
    sight::Sight sight;
    computer::Player player(computer::Level::hard, 1, 1);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(player.play(sight.see(made.view(i))));
        i = (i + 1) % screens_made;
    }
}
BENCHMARK(BM_ComputerCopy)->Arg(0)->Arg(1)->ArgName("close");

}  // namespace
