// Sight against the game's own frames: the real game, on key scripts, with the state it drew
// from read beside what sight says it sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/game.h"
#include "game/title.h"
#include "kb/bindings.h"
#include "sight/scene.h"
#include "sight/game_host.h"

namespace {

using namespace zorvane;

constexpr uint8_t W = kb::key_w, A = kb::key_a, D = kb::key_d, S = kb::key_s, LShift = kb::key_left_shift;
constexpr uint8_t Up = kb::key_up, Left = kb::key_left, Right = kb::key_right, Down = kb::key_down,
                  RShift = kb::key_right_shift;
constexpr uint8_t Space = 0x39, X = 0x2D;

// What the game drew a copy from.
struct Known {
    bool match = false;
    double zoom = 1;
    int x[2], y[2];         // the ships' drawn centres
    int step[2];            // headings in turning steps
    float strength[2], fuel[2], charge[2];  // the bars' fractions
    // Shells and blasts drawn, and whether their middle pixel shows (on the arena, not under a ship)
    int shells = 0, sx[2], sy[2];
    int blasts = 0, bx[2], by[2];
    bool shell_shows[2] = {}, blast_shows[2] = {};
};

int to_screen(float world, int32_t centre, double z) {
    return static_cast<int>(std::trunc((static_cast<double>(world) - centre) * z + 100.0));
}
float clamp01(double f) { return f < 0 ? 0.f : f > 0.99999 ? 1.f : static_cast<float>(f); }

int step_of(float deg) {
    const long k = std::lround(deg / 2.8125);
    return static_cast<int>(((k % 128) + 128) % 128);
}
int step_of(double radians) { return static_cast<int>(((std::lround(radians / (6.283185307179586 / 128)) % 128) + 128) % 128); }
int step_apart(int a, int b) {
    const int d = std::abs(a - b) % 128;
    return std::min(d, 128 - d);
}


struct Look {
    Known known;
    sight::Scene seen;
    bool copy = true;
    bool ending = false;  // one of the last copies of a match: the explosion, ships moving under it
};

bool in_a_match() { return pc::dos_getvect(9) != pc::bios_keyboard_routine; }

// A whole run of the game from the run folder's files, every screen looked at.
struct GameRun {
    GameHost host;
    sight::Sight sight;
    std::vector<Look> looks;
    float drawn_strength[2] = {2.f, 2.f};  // the bars show the strength from before the frame's hits
    int exploded = 0;                       // ships destroyed in the match (one match a run)

    void go() {
        host.on_screen = [this](const pc::ScreenView& screen, bool copy) {
            const sight::Scene& seen = sight.see(screen);
            looks.push_back({copy ? know() : Known{}, seen, copy});
        };
        pc::run(host, pc::Settings{0, pc::Drive{ZRV_RUN_DIR, {}}}, zorvane_main);
        // The explosion's copies come last in a match: four for each ship, and the frame's own.
        for (size_t i = 0; i < looks.size(); ++i)
            if (looks[i].known.match && (i + 1 == looks.size() || !looks[i + 1].known.match))
                for (size_t k = 0; k < static_cast<size_t>(4 * exploded + 1) && k <= i && exploded > 0; ++k)
                    looks[i - k].ending = true;
    }

    Known know() {
        Known k;
        k.match = in_a_match();
        if (!k.match) {
            // blow leaves a destroyed ship at strength 1
            if (!looks.empty() && looks.back().known.match) exploded = (s[0].damage == 1.f) + (s[1].damage == 1.f);
            drawn_strength[0] = drawn_strength[1] = 2.f;
            return k;
        }
        k.zoom = zoom;
        for (int p = 0; p < 2; ++p) {
            k.x[p] = to_screen(s[p].x, mx, zoom);
            k.y[p] = to_screen(s[p].y, my, zoom);
            k.step[p] = step_of(s[p].deg);
            k.strength[p] = clamp01(drawn_strength[p] / 1.99);
            k.fuel[p] = clamp01(s[p].fuel / 5000.0);
            k.charge[p] = clamp01(s[p].charge / 7.9);
            drawn_strength[p] = s[p].damage;
            const int x = to_screen(b[p].x, mx, zoom), y = to_screen(b[p].y, my, zoom);
            const bool inside = x >= 0 && x < 200 && y >= 0 && y < 200;
            const uint8_t middle = inside ? pc::screen().video[y * 320 + x] : 0;
            if (b[p].on) {
                k.shell_shows[k.shells] = middle >= 101 && middle <= 135;
                k.sx[k.shells] = x;
                k.sy[k.shells++] = y;
            } else if (b[p].lon) {
                k.blast_shows[k.blasts] = middle >= 141;
                k.bx[k.blasts] = x;
                k.by[k.blasts++] = y;
            }
        }
        return k;
    }
};

// A pseudo-random but fixed script: both players turn, switch the turbo, charge and fire.
struct Script {
    uint32_t seed;
    uint32_t next() { seed = seed * 1664525u + 1013904223u; return seed >> 8; }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

void hold(GameHost& h, uint64_t from, uint64_t frames, uint8_t code) {
    h.down(from, code);
    h.up(from + frames, code);
}

// Space on the title; the ships turn toward each other, meet and pass at full scale (or circle
// round each other for a while); then a
// long stretch of everything a player does; then player 1 blows itself up with two bursts at
// full charge; X on the title after it.
void duel(GameHost& h, uint32_t seed, bool circling) {
    h.tap(1, Space);
    hold(h, 2, 16, D);      // player 1 to -45 degrees: down and right
    hold(h, 2, 16, Right);  // player 2 to 135: up and left, straight at player 1
    if (circling) {
        hold(h, 90, 500, A);
        hold(h, 95, 500, Left);
    }
    const uint8_t turns[2][2] = {{A, D}, {Left, Right}};
    const uint8_t turbo[2] = {W, Up}, charge[2] = {S, Down}, fire[2] = {LShift, RShift};
    Script r{seed};
    uint64_t busy_until[2] = {0, 0};
    for (uint64_t f = circling ? 700 : 200; f < 1800; f += 10) {
        for (int p = 0; p < 2; ++p) {
            const int turn = r.below(3);
            if (turn < 2) hold(h, f, 1 + r.below(10), turns[p][turn]);
            if (r.below(12) == 0) h.tap(f + 3, turbo[p]);
            if (f >= busy_until[p] && r.below(6) == 0) {
                // Charge, fire 20 to 60 frames later, and now and then burst it in flight.
                const uint64_t fired = f + 20 + r.below(40);
                h.tap(f + 1, charge[p]);
                h.tap(fired, fire[p]);
                if (r.below(2) == 0) h.tap(fired + 10 + r.below(60), fire[p]);
                busy_until[p] = fired + 80;
            }
        }
    }
    for (uint64_t at : {1900, 2000}) {
        h.tap(at, S);            // 80 frames of charging pass the limit: it launches itself
        h.tap(at + 82, LShift);  // and bursts on top of its own ship
    }
    h.tap(1'000'000, X);  // when the title asks for a key
}

}  // namespace

// Every copy of a match against the state it was drawn from.
void check_the_match(const GameRun& run, int least_full_scale, int least_touching) {
    int touching = 0;  // copies with the ships' pictures over one another

    int match_copies = 0, full_scale = 0, shells_on_screen = 0, shells_seen = 0, blasts_on_screen = 0,
        blasts_seen = 0, shown_ok = 0, explosion_copies = 0, explosion_seen = 0, false_shells = 0;
    double worst_place = 0, worst_far_place = 0, worst_bar = 0, worst_zoom = 0, worst_zoom_far = 0;
    int worst_step = 0;
    for (const Look& look : run.looks) {
        if (!look.copy) continue;
        const Known& k = look.known;
        const sight::Scene& seen = look.seen;
        if (!k.match) continue;
        ++match_copies;
        shown_ok += seen.showing == sight::Showing::match;
        for (int p = 0; p < 2; ++p) {
            ASSERT_TRUE(seen.ships[p].heading_known);
            worst_step = std::max(worst_step, step_apart(step_of(seen.ships[p].heading), k.step[p]));
            if (!look.ending) worst_bar = std::max({worst_bar, std::fabs(seen.bars[p].strength - k.strength[p]) * 50.0,
                                  std::fabs(seen.bars[p].fuel - k.fuel[p]) * 80.0,
                                  std::fabs(seen.bars[p].charge - k.charge[p]) * 80.0});
        }
        if (look.ending) {
            ++explosion_copies;
            explosion_seen += seen.explosion;
            continue;
        }
        EXPECT_FALSE(seen.explosion);
        (k.zoom >= 0.2 ? worst_zoom : worst_zoom_far) =
            std::max(k.zoom >= 0.2 ? worst_zoom : worst_zoom_far, std::fabs(seen.zoom - k.zoom) / k.zoom);
        for (int p = 0; p < 2; ++p) {
            ASSERT_TRUE(seen.ships[p].seen);
            const double off = std::max(std::fabs(seen.ships[p].x - k.x[p]), std::fabs(seen.ships[p].y - k.y[p]));
            (k.zoom == 1 ? worst_place : worst_far_place) = std::max(k.zoom == 1 ? worst_place : worst_far_place, off);
        }
        full_scale += k.zoom == 1;
        touching += k.zoom == 1 && std::abs(k.x[0] - k.x[1]) < 40 && std::abs(k.y[0] - k.y[1]) < 40;
        // A shell or a blast is seen when its middle shows.
        for (int i = 0; i < k.shells; ++i) {
            if (!k.shell_shows[i]) continue;
            ++shells_on_screen;
            bool found = false;
            for (int j = 0; j < seen.shell_count; ++j)
                found |= std::fabs(seen.shells[j].x - k.sx[i]) <= 2 && std::fabs(seen.shells[j].y - k.sy[i]) <= 2;
            shells_seen += found;
        }
        // Every shell seen is one that was drawn: near its place, even where a ship covers most
        // of it or the arena's edge cuts it.
        for (int j = 0; j < seen.shell_count; ++j) {
            bool drawn = false;
            const double near = 20 * k.zoom + 2;
            for (int i = 0; i < k.shells; ++i)
                drawn |= std::fabs(seen.shells[j].x - k.sx[i]) <= near && std::fabs(seen.shells[j].y - k.sy[i]) <= near;
            false_shells += !drawn;
        }
        for (int i = 0; i < k.blasts; ++i) {
            if (!k.blast_shows[i]) continue;
            ++blasts_on_screen;
            bool found = false;
            for (int j = 0; j < seen.blast_count; ++j)
                found |= std::fabs(seen.blasts[j].x - k.bx[i]) <= 2 && std::fabs(seen.blasts[j].y - k.by[i]) <= 2;
            blasts_seen += found;
        }
    }
    std::printf("match copies %d (%d at full scale, %d touching); worst place %.2f px at full scale, %.2f px zoomed out; "
                "worst heading %d steps; worst bar %.2f px; worst zoom %.3f (%.3f below 0.2); shells %d/%d, blasts %d/%d; "
                "explosion %d/%d\n",
                match_copies, full_scale, touching, worst_place, worst_far_place, worst_step, worst_bar, worst_zoom, worst_zoom_far, shells_seen,
                shells_on_screen, blasts_seen, blasts_on_screen, explosion_seen, explosion_copies);
    EXPECT_EQ(shown_ok, match_copies);
    EXPECT_GE(full_scale, least_full_scale);
    EXPECT_GE(touching, least_touching);
    EXPECT_LE(worst_far_place, 3.0);
    EXPECT_LE(worst_zoom, 0.1);
    EXPECT_LE(worst_place, 1.0);
    EXPECT_LE(worst_step, 1);
    EXPECT_LE(worst_bar, 1.001);
    EXPECT_GT(shells_on_screen, 20);
    EXPECT_GT(blasts_on_screen, 0);
    EXPECT_EQ(shells_seen, shells_on_screen);
    EXPECT_EQ(false_shells, 0);
    EXPECT_EQ(blasts_seen, blasts_on_screen);
    EXPECT_EQ(run.exploded, 1);
    // Far out the first blast of an explosion is a dot beside the ship, as a burst's can be:
    // the explosion shows from its second picture on.
    EXPECT_GE(explosion_seen, explosion_copies - 1);
}

// The title before and after the match, with its counters: player 1 blew itself up.
void check_the_titles(const GameRun& run) {
    std::vector<sight::Scene> titles;
    for (const Look& look : run.looks)
        if (look.seen.showing == sight::Showing::title) titles.push_back(look.seen);
        else EXPECT_TRUE(look.known.match || !look.copy || look.seen.showing != sight::Showing::match);
    ASSERT_GE(titles.size(), 4u);
    // The counts are printed after the picture's copy: the first look at each title has none.
    EXPECT_EQ(titles.front().wins[0], -1);
    EXPECT_EQ(titles[1].wins[0], 0);
    EXPECT_EQ(titles[1].wins[1], 0);
    EXPECT_EQ(titles.back().wins[0], 0);
    EXPECT_EQ(titles.back().wins[1], 1);
}

TEST(SightOnTheGame, ALongDuelWithEverythingInIt) {
    GameRun run;
    duel(run.host, 20, false);
    run.go();
    check_the_match(run, 50, 0);
    check_the_titles(run);
}

// Both ships circle round the middle after they meet, passing over one another at full scale.
TEST(SightOnTheGame, ShipsCirclingOverOneAnother) {
    GameRun run;
    duel(run.host, 7, true);
    run.go();
    check_the_match(run, 300, 20);
    check_the_titles(run);
}
