// The match palette and the title picture's palette, loaded into the DAC entry by entry.
//
// Match colours are planned so that one comparison tells a blast from everything else: ship and
// shell shades stay at 140 or below, blast shades sit above 140. Entries not listed keep the
// colours of the last mode set, which is how the full status bars (175, 185, 195) get theirs.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "game/pictures.h"
#include "game/title_colours.h"
#include "graph/pal256.h"

namespace zorvane {

namespace {

struct Run {
    uint8_t first;            // DAC index of the run's first entry
    const RGBUnit* entries;   // consecutive entries from `first` on
    std::size_t count;
};

// Ship: dark greys climbing to a light blue-white, then the orange of the pod marks.
constexpr RGBUnit ship_shades[] = {
    {0, 0, 0},    {2, 2, 2},    {4, 2, 2},    {6, 2, 4},    {6, 4, 4},    {8, 6, 6},    {10, 6, 6},   {12, 8, 8},
    {14, 10, 10}, {16, 10, 10}, {16, 12, 12}, {18, 10, 12}, {18, 12, 12}, {18, 12, 14}, {18, 14, 14}, {20, 12, 14},
    {20, 14, 14}, {20, 14, 16}, {22, 14, 14}, {22, 14, 16}, {22, 16, 16}, {22, 16, 18}, {22, 16, 20}, {22, 16, 22},
    {22, 18, 22}, {22, 18, 26}, {22, 18, 28}, {24, 16, 16}, {24, 16, 18}, {24, 18, 18}, {24, 18, 20}, {24, 18, 22},
    {24, 18, 24}, {24, 20, 28}, {24, 20, 33}, {24, 20, 35}, {24, 22, 39}, {26, 18, 18}, {26, 18, 20}, {26, 20, 22},
    {26, 20, 24}, {26, 20, 28}, {26, 22, 39}, {26, 22, 41}, {26, 24, 41}, {26, 24, 45}, {26, 24, 47}, {28, 18, 18},
    {28, 20, 20}, {28, 20, 26}, {28, 22, 28}, {28, 24, 35}, {28, 26, 47}, {28, 26, 49}, {28, 26, 51}, {28, 28, 51},
    {28, 28, 57}, {30, 22, 24}, {30, 22, 26}, {30, 26, 43}, {30, 28, 47}, {30, 28, 49}, {30, 28, 55}, {30, 30, 59},
    {30, 30, 63}, {33, 28, 35}, {33, 28, 37}, {33, 28, 43}, {33, 30, 49}, {33, 33, 63}, {35, 30, 45}, {35, 33, 47},
    {35, 33, 53}, {35, 35, 63}, {37, 30, 39}, {37, 35, 53}, {37, 37, 59}, {37, 37, 63}, {39, 35, 47}, {39, 39, 63},
    {41, 41, 63}, {43, 41, 51}, {43, 41, 57}, {43, 43, 63}, {45, 43, 55}, {45, 45, 63}, {47, 45, 61}, {47, 47, 63},
    {49, 49, 63}, {63, 16, 0},  {63, 22, 0},  {63, 24, 0},
};

// Shell: dark cyan to light yellow-green.
constexpr RGBUnit shell_shades[] = {
    {0, 26, 30},  {0, 28, 30},  {0, 28, 33},  {0, 30, 33},  {0, 33, 30},  {0, 33, 33},  {0, 35, 33},  {0, 37, 33},
    {2, 39, 30},  {6, 41, 33},  {8, 43, 30},  {8, 43, 33},  {10, 43, 33}, {14, 47, 33}, {14, 47, 35}, {16, 49, 33},
    {18, 49, 33}, {18, 49, 35}, {22, 53, 35}, {24, 55, 35}, {24, 55, 37}, {26, 55, 35}, {26, 55, 37}, {28, 57, 35},
    {28, 57, 37}, {33, 59, 37}, {37, 61, 37}, {39, 63, 37}, {41, 63, 37}, {43, 63, 37}, {47, 63, 37}, {49, 63, 37},
    {51, 63, 37}, {51, 63, 39}, {55, 63, 39},
};

// Blast: dark red getting brighter outward; 150 doubles as the arena divider.
constexpr RGBUnit blast_shades[] = {
    {2, 0, 0},   {4, 0, 0},   {8, 0, 2},   {10, 0, 2},  {14, 0, 4},  {18, 0, 4},  {20, 0, 6},  {24, 0, 6},
    {26, 0, 8},  {30, 0, 8},  {33, 0, 10}, {37, 0, 10}, {39, 0, 12}, {43, 0, 12}, {45, 0, 14},
};

constexpr RGBUnit strength_bar[] = {{49, 0, 0}, {53, 12, 0}, {55, 24, 0}, {59, 39, 0}, {61, 51, 0}};
constexpr RGBUnit fuel_bar[] = {{2, 28, 6}, {2, 35, 6}, {2, 43, 4}, {2, 49, 4}, {2, 57, 2}};
constexpr RGBUnit charge_bar[] = {{0, 63, 0}, {12, 51, 0}, {24, 39, 0}, {39, 24, 0}, {51, 12, 0}};
constexpr RGBUnit bar_end_mark[] = {{40, 40, 40}};

template <std::size_t N>
constexpr Run run(uint8_t first, const RGBUnit (&entries)[N]) {
    return Run{first, entries, N};
}

// In ascending index order, so the DAC is written from 0 upward.
constexpr Run match_runs[] = {
    run(0, ship_shades),    run(101, shell_shades), run(141, blast_shades), run(170, strength_bar),
    run(180, fuel_bar),     run(190, charge_bar),   run(200, bar_end_mark),
};


static_assert(std::size(ship_shades) == 92 && std::size(shell_shades) == 35 && std::size(blast_shades) == 15);

void load(const Run& r) {
    for (std::size_t i = 0; i < r.count; ++i) {
        const RGBUnit& e = r.entries[i];
        setpaletteatt(static_cast<uint8_t>(r.first + i), e.red, e.green, e.blue);
    }
}

}  // namespace

void pal() {
    for (const Run& r : match_runs) load(r);
}

void ttlpal() {
    load(run(0, title_colours));
}

}  // namespace zorvane
