// The picture of a frame: the arena through a camera that keeps both ships in view, the status
// panel, and the hit test that runs while a ship is drawn.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/game.h"
#include "game/pictures.h"
#include "game/scaled.h"
#include "game/whole.h"
#include "graph/ptrgraph.h"

namespace zorvane {

namespace {

constexpr int arena_side = 200;
constexpr float screen_centre = 100.0f;
constexpr float view_span = 130.0f;  // the larger separation spans this many pixels
constexpr unsigned char divider_colour = 150;
constexpr unsigned char end_mark_colour = 200;
constexpr unsigned char blast_above = 140;  // blast colours are 141 and up, nothing else is
constexpr int bar_width = 6;

// A picture's centre held within +-2^30: so far out it is off the screen either way, and the
// sums of the sprite loops (centre plus offsets of a few dozen) cannot overflow.
int32_t hold(int32_t centre) {
    constexpr int32_t far = int32_t{1} << 30;
    return std::clamp(centre, -far, far);
}

// The view never magnifies: zoom lies in (0, 1]. Anything else is held there (or draws
// nothing), so no offset range can outgrow its picture.
bool usable(double& zoom) {
    if (!(zoom > 0.0)) return false;
    if (zoom > 1.0) zoom = 1.0;
    return true;
}

// Shells and blasts: transparent zeros skipped, clipped to the arena.
template <int Side>
void draw_clipped(const unsigned char (&pic)[Side][Side], int32_t bx, int32_t by, double zoom) {
    if (!usable(zoom)) return;
    bx = hold(bx);
    by = hold(by);
    const scaled_span sp = span_of(Side / 2, zoom);
    for (int i = 0; i < sp.count; ++i) {          // xx, the outer loop
        const int column = sp.source[i];
        for (int j = 0; j < sp.count; ++j) {      // yy
            const unsigned char col = pic[sp.source[j]][column];
            if (col != 0) nonshippset(bx + sp.first + i, by + sp.first + j, col);
        }
    }
}

// The offset at which a ship's pixel at (x, y) lives, by safepset's rule (the low 16 bits of
// y*320 + x), or -1 where safepset would write nothing. The hit test reads exactly there.
int32_t ship_offset(int32_t x, int32_t y) {
    if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) return -1;
    const uint16_t offset = scr_offset(static_cast<int16_t>(x), static_cast<int16_t>(y));
    return offset < scr_size ? offset : -1;
}

int32_t screen_x(float world) {
    return trunc_to<int32_t>((static_cast<double>(world) - mx) * zoom + screen_centre);
}
int32_t screen_y(float world) {
    return trunc_to<int32_t>((static_cast<double>(world) - my) * zoom + screen_centre);
}

// The fraction is clamped to 0..1 (NaN counts as empty), the last hundred-thousandth snapping
// to full; the colour climbs one step per fifth.
float bar_fraction(float precent) {
    if (!(precent >= 0.0f)) precent = 0.0f;
    if (precent > 0.99999) precent = 1.0f;
    return precent;
}
unsigned char bar_colour(unsigned char basecol, float precent) {
    return static_cast<unsigned char>(basecol + static_cast<int>(precent * 5.0));
}

// Both centres follow the ships' midpoint; the larger truncated separation sets the scale.
// Separations get 64 bits: two ships within the supported range are up to 2^32 units apart.
void place_camera() {
    mx = trunc_to<int32_t>((static_cast<double>(s[0].x) + s[1].x) / 2.0f);
    my = trunc_to<int32_t>((static_cast<double>(s[0].y) + s[1].y) / 2.0f);
    // The absolute value of the truncation is the truncation of the absolute value.
    const int64_t dx = trunc_to<int64_t>(std::fabs(static_cast<double>(s[0].x) - s[1].x));
    const int64_t dy = trunc_to<int64_t>(std::fabs(static_cast<double>(s[0].y) - s[1].y));
    const int64_t gd = dx > dy ? dx : dy;
    zoom = gd != 0 ? view_span / static_cast<double>(gd) : 1.0;
    if (zoom > 1.0) zoom = 1.0;
}

void show_shell(bomb& shell) {
    if (shell.on != 0)
        shell.zoomshow(screen_x(shell.x), screen_y(shell.y), zoom);
    else if (shell.lon != 0)
        shell.showblast(screen_x(shell.x), screen_y(shell.y), zoom);
}

}  // namespace

void nonshippset(int32_t x, int32_t y, unsigned char col) {
    if (0 <= x && x < arena_side && 0 <= y && y < arena_side)
        ptrpset(static_cast<int16_t>(x), static_cast<int16_t>(y), col);
}

void standbar(int16_t bx, int16_t by, unsigned char basecol, int16_t size, float precent) {
    precent = bar_fraction(precent);
    const unsigned char col = bar_colour(basecol, precent);
    for (int i = 0; i < bar_width; ++i)
        ptrpset(static_cast<int16_t>(bx + i), static_cast<int16_t>(by - size), end_mark_colour);
    const double length = static_cast<double>(size) * precent;
    for (int i = 0; i < bar_width; ++i)
        for (int j = 0; j < length; ++j)
            ptrpset(static_cast<int16_t>(bx + i), static_cast<int16_t>(by - j), col);
}

void laybar(int16_t bx, int16_t by, unsigned char basecol, int16_t size, float precent) {
    precent = bar_fraction(precent);
    const unsigned char col = bar_colour(basecol, precent);
    for (int i = 0; i < bar_width; ++i)
        ptrpset(static_cast<int16_t>(bx + size), static_cast<int16_t>(by - i), end_mark_colour);
    const double length = static_cast<double>(size) * precent;
    for (int i = 0; i < bar_width; ++i)
        for (int j = 0; j < length; ++j)
            ptrpset(static_cast<int16_t>(bx + j), static_cast<int16_t>(by - i), col);
}

void bomb::zoomshow(int32_t bx, int32_t by, double zoom) { draw_clipped(bombpic, bx, by, zoom); }

void bomb::showblast(int32_t bx, int32_t by, double zoom) { draw_clipped(blastpic, bx, by, zoom); }

bool on_screen(int32_t x0, int32_t y0, int32_t side) {
    return x0 >= 0 && x0 + side <= scr_width && y0 >= 0 && y0 + side <= scr_height;
}

// The panel icon: the turned picture whole, zeros included, so it is an opaque square.
void ship::nozoomshow(int32_t bx, int32_t by) {
    bx = hold(bx);
    by = hold(by);
    if (on_screen(bx - 30, by - 30, 60)) {
        for (int yy = -30; yy < 30; ++yy) std::memcpy(&scr[(by + yy) * scr_width + bx - 30], curpic[yy + 30], 60);
        return;
    }
    // Never called off the screen in a match; pixels without a 16-bit position are dropped.
    for (int xx = -30; xx < 30; ++xx)
        for (int yy = -30; yy < 30; ++yy) {
            const int32_t x = bx + xx, y = by + yy;
            if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) continue;
            ptrpset(static_cast<int16_t>(x), static_cast<int16_t>(y), curpic[yy + 30][xx + 30]);
        }
}

// Every position of the square is looked at before this ship writes it, transparent ones
// included, so a ship never sees its own pixels; the first blast colour asks dodamage, once.
void ship::zoomshow(int32_t bx, int32_t by, double zoom) {
    if (!usable(zoom)) return;
    const scaled_span sp = span_of(30, zoom);
    const int32_t x0 = hold(bx) + sp.first, y0 = hold(by) + sp.first;

    if (on_screen(x0, y0, sp.count)) {
        // Where the camera always puts a ship. The positions of the square are all different
        // pixels, and dodamage looks at the world, not at the picture: so looking at the whole
        // square first and drawing it afterwards finds and draws exactly the same.
        bool blast = false;
        for (int j = 0; j < sp.count && !blast; ++j) {
            const unsigned char* under = &scr[(y0 + j) * scr_width + x0];
            for (int i = 0; i < sp.count; ++i) blast |= under[i] > blast_above;
        }
        if (blast) dodamage();
        for (int j = 0; j < sp.count; ++j) {
            unsigned char* row = &scr[(y0 + j) * scr_width + x0];
            const unsigned char* source = curpic[sp.source[j]];
            for (int i = 0; i < sp.count; ++i) {
                const unsigned char col = source[sp.source[i]];
                if (col != 0) row[i] = col;
            }
        }
        return;
    }

    bool donedamage = false;
    for (int i = 0; i < sp.count; ++i) {
        const int32_t x = x0 + i;
        const int column = sp.source[i];
        for (int j = 0; j < sp.count; ++j) {
            const int32_t offset = ship_offset(x, y0 + j);
            if (!donedamage && offset >= 0 && scr[offset] > blast_above) {
                dodamage();
                donedamage = true;
            }
            const unsigned char col = curpic[sp.source[j]][column];
            if (col != 0 && offset >= 0) scr[offset] = col;  // safepset's write
        }
    }
}

// Later steps overwrite earlier ones; the ships come last so their hit tests see every blast.
void screenall() {
    for (int16_t y = 0; y < arena_side; y += 2) ptrpset(arena_side, y, divider_colour);

    place_camera();

    s[0].nozoomshow(250, 50);
    s[1].nozoomshow(250, 150);

    standbar(300, 70, 170, 50, static_cast<float>(s[0].damage / 1.99));
    standbar(300, 170, 170, 50, static_cast<float>(s[1].damage / 1.99));
    laybar(230, 80, 180, 80, static_cast<float>(s[0].fuel / static_cast<double>(5000.0f)));
    laybar(230, 180, 180, 80, static_cast<float>(s[1].fuel / static_cast<double>(5000.0f)));
    laybar(230, 90, 190, 80, static_cast<float>(s[0].charge / 7.9));
    laybar(230, 190, 190, 80, static_cast<float>(s[1].charge / 7.9));

    show_shell(b[0]);
    show_shell(b[1]);

    s[0].zoomshow(screen_x(s[0].x), screen_y(s[0].y), zoom);
    s[1].zoomshow(screen_x(s[1].x), screen_y(s[1].y), zoom);
}

}  // namespace zorvane
