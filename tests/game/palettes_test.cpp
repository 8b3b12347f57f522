/*
 * Checks which of the 256 palette entries pal and ttlpal write, and with what colours. Tests run a
 * loader and read the palette back through read_dac, comparing it with fixed colours, with a
 * snapshot taken beforehand, or with a marker colour filled in first. match_runs lists the entries
 * expected from pal and drives both the exact-write test and the test of rising colours.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "game/pictures.h"
#include "graph/pal256.h"
#include "support/null_host.h"

namespace {

using namespace zorvane;

using Colour = std::tuple<int, int, int>;
using Dac = std::array<Colour, 256>;

Dac read_dac() {
    Dac dac;
    for (int i = 0; i < 256; ++i) {
        uint8_t r, g, b;
        getpaletteatt(static_cast<uint8_t>(i), &r, &g, &b);
        dac[i] = {r, g, b};
    }
    return dac;
}

// A colour no list holds, so any entry a routine writes shows.
constexpr Colour marker{63, 0, 63};
void fill_dac_with_marker() {
    for (int i = 0; i < 256; ++i) setpaletteatt(static_cast<uint8_t>(i), 63, 0, 63);
}

struct Span {
    int first, last;
};
// Both ends are inclusive, so the runs hold 92 + 35 + 15 + 5 + 5 + 5 + 1 = 158 entries, the total
// tested below.
constexpr Span match_runs[] = {{0, 91}, {101, 135}, {141, 155}, {170, 174}, {180, 184}, {190, 194}, {200, 200}};

bool in_match_palette(int i) {
    for (const Span& r : match_runs)
        if (i >= r.first && i <= r.last) return true;
    return false;
}

// True for the 32 steps 0 to 31 stretched over 0 to 63 and rounded: step 1 gives 2, step 7 gives
// 14 and step 22 gives 45.
bool on_level(int v) {
    for (int k = 0; k < 32; ++k)
        if (v == std::lround(k * 63.0 / 31.0)) return true;
    return false;
}

// GoogleTest builds a new fixture for each test, so each one gets its own machine.
struct Palettes : ::testing::Test {
    PoweredMachine m;
};

TEST_F(Palettes, MatchPaletteEdges) {
    const Dac before = read_dac();
    pal();
    const Dac after = read_dac();
    EXPECT_EQ(after[0], Colour(0, 0, 0));
    EXPECT_EQ(after[141], Colour(2, 0, 0));
    EXPECT_EQ(after[155], Colour(45, 0, 14));
    EXPECT_EQ(after[200], Colour(40, 40, 40));
    // The full bars and the gaps between the ranges keep the mode's default colours.
    for (int i : {92, 136, 175, 185, 195, 201}) EXPECT_EQ(after[i], before[i]) << "entry " << i;
}

TEST_F(Palettes, MatchPaletteWritesExactlyItsListedEntries) {
    fill_dac_with_marker();
    pal();
    const Dac after = read_dac();
    int written = 0;
    for (int i = 0; i < 256; ++i) {
        const bool changed = after[i] != marker;
        EXPECT_EQ(changed, in_match_palette(i)) << "entry " << i;
        written += changed;
    }
    EXPECT_EQ(written, 158);
}

TEST_F(Palettes, TitlePaletteWritesEntriesUpTo235) {
    fill_dac_with_marker();
    ttlpal();
    const Dac after = read_dac();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(after[i] != marker, i <= 235) << "entry " << i;
    EXPECT_EQ(after[0], Colour(0, 0, 0));
    EXPECT_EQ(after[234], Colour(63, 0, 0));
    EXPECT_EQ(after[235], Colour(63, 63, 63));
}

TEST_F(Palettes, TitlePaletteLeavesTheDefaultsAbove235) {
    const Dac before = read_dac();
    ttlpal();
    const Dac after = read_dac();
    for (int i = 236; i < 256; ++i) EXPECT_EQ(after[i], before[i]) << "entry " << i;
}

TEST_F(Palettes, EveryRunRisesStrictlyAndSitsOnTheLevels) {
    struct Case {
        void (*load)();
        std::vector<Span> runs;
    };
    const Case cases[] = {
        {pal, {std::begin(match_runs), std::end(match_runs)}},
        {ttlpal, {{0, 235}}},
    };
    for (const Case& c : cases) {
        c.load();
        const Dac dac = read_dac();
        for (const Span& r : c.runs) {
            for (int i = r.first; i <= r.last; ++i) {
                // Tuples compare red first, then green, then blue. A run's first entry is skipped
                // because the entry before it belongs to a gap, or for entry 0 does not exist.
                if (i > r.first) {
                    EXPECT_LT(dac[i - 1], dac[i]) << "entries " << i - 1 << " and " << i;
                }
                // 40 falls between the neighbouring levels 39 and 41, so on_level would reject it.
                if (i == 200 && c.load == pal) continue;  // the bars' end marks are an even grey
                const auto [red, green, blue] = dac[i];
                EXPECT_TRUE(on_level(red) && on_level(green) && on_level(blue)) << "entry " << i;
            }
        }
    }
}

}  // namespace
