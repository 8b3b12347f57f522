#include "sight/icon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sight/layout.h"

namespace sight {

namespace {

// The ship is its own mirror image about its long axis (but for a few pixels on its edge), and
// the picture turns about the icon's centre, so the axis runs through the centre along the
// heading. Each candidate heading is scored by how many ship pixels its mirror leaves on
// transparent pixels; hidden pixels take no part.
int asymmetry(const ShipPicture& p, int step, int give_up) {
    const double h = step * step_radians;
    const double nx = std::cos(h), ny = -std::sin(h);  // the nose, in screen terms (y down)
    int misses = 0;
    for (const Opaque& o : p.opaque) {
        const double along = o.dx * nx + o.dy * ny;
        const double mx = 2 * along * nx - o.dx, my = 2 * along * ny - o.dy;
        const uint8_t m = p.offset(static_cast<int>(std::lround(mx)), static_cast<int>(std::lround(my)));
        if (m == 0 && ++misses > give_up) break;
    }
    return misses;
}

int wrap(int step) { return ((step % turning_steps) + turning_steps) % turning_steps; }

// The orange marks sit on the pods' rear ends, some nine pixels behind the centre, and the
// glowing spine lies ahead of it: together they say roughly where the nose points, and the
// mirror test then finds the exact step near there.
int read_step(const ShipPicture& p) {
    double ax = 0, ay = 0;
    for (const Opaque& o : p.opaque) {
        if (o.v >= orange_first) { ax -= 3.0 * o.dx; ay -= 3.0 * o.dy; }
        else if (o.v >= bright_first) { ax += o.dx; ay += o.dy; }
    }
    if (ax == 0 && ay == 0) return -1;
    const double rough = std::atan2(-ay, ax);  // screen y grows downward
    const int guess = static_cast<int>(std::lround(rough / step_radians));
    int best = -1, best_misses = 1 << 30;
    for (int d = 0; d <= 8; ++d) {
        for (int sign : {1, -1}) {
            if (d == 0 && sign < 0) continue;
            const int step = wrap(guess + sign * d);
            const int misses = asymmetry(p, step, best_misses);
            if (misses < best_misses) { best_misses = misses; best = step; }
        }
    }
    return best;
}

}  // namespace

bool read_icon(const pc::ScreenView& screen, int player, ShipPicture& picture) {
    const int top = icon_centre_y(player) - icon_half, left = icon_centre_x - icon_half;
    // The rows above the fuel bar tell whether the picture turned; the fuel bar below moves
    // on its own.
    bool same = !picture.empty() || picture.step >= 0;
    for (int r = 0; r < icon_half + icon_rows_under_fuel && same; ++r) {
        const uint8_t* row = screen.video + (top + r) * screen_width + left;
        for (int c = 0; c < 60; ++c)
            if ((ship_colour(row[c]) ? row[c] : 0) != picture.pix[r][c]) { same = false; break; }
    }
    if (same) return false;

    picture.opaque.clear();
    picture.min_dx = picture.min_dy = 99;
    picture.max_dx = picture.max_dy = -99;
    int count[92] = {};
    for (int r = 0; r < 60; ++r) {
        const uint8_t* row = screen.video + (top + r) * screen_width + left;
        for (int c = 0; c < 60; ++c) {
            uint8_t v = row[c];
            if (!ship_colour(v)) v = (r >= icon_half + icon_rows_under_fuel && v != 0) ? unknown_pixel : 0;
            picture.pix[r][c] = v;
            if (v == 0 || v == unknown_pixel) continue;
            const int dx = c - 30, dy = r - 30;
            picture.opaque.push_back({static_cast<int8_t>(dx), static_cast<int8_t>(dy), v});
            ++count[v];
            picture.min_dx = std::min(picture.min_dx, dx);
            picture.max_dx = std::max(picture.max_dx, dx);
            picture.min_dy = std::min(picture.min_dy, dy);
            picture.max_dy = std::max(picture.max_dy, dy);
        }
    }
    // Anchors: pixels of the rarest colours, spread over the picture (one per colour).
    int order[92];
    for (int v = 0; v < 92; ++v) order[v] = v;
    std::sort(order + 1, order + 92, [&](int a, int b) {
        const int ca = count[a] ? count[a] : 1 << 20, cb = count[b] ? count[b] : 1 << 20;
        return ca != cb ? ca < cb : a < b;
    });
    int found = 0;
    for (int k = 1; k < 92 && found < 4; ++k) {
        const int v = order[k];
        if (count[v] == 0) break;
        for (size_t i = 0; i < picture.opaque.size(); ++i)
            if (picture.opaque[i].v == v) { picture.anchors[found++] = static_cast<int>(i); break; }
    }
    for (int k = found; k < 4; ++k) picture.anchors[k] = -1;
    picture.step = picture.opaque.size() >= 20 ? read_step(picture) : -1;
    return true;
}

}  // namespace sight
