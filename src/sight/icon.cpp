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

// The icon's rows above the fuel bar, mixed into 64 bits.
uint64_t key_of(const uint8_t (&rows)[55][60]) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    const uint8_t* bytes = &rows[0][0];
    for (size_t i = 0; i + 8 <= sizeof rows; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    return h | 1;  // 0 marks an empty slot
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

void make_anchors(ShipPicture& picture) {
    if (picture.anchors_made) return;
    picture.anchors_made = true;
    int count[92] = {};
    for (const Opaque& o : picture.opaque) ++count[o.v];
    // Pixels of the rarest colours, one per colour.
    int order[91];
    for (int v = 1; v < 92; ++v) order[v - 1] = v;
    std::sort(order, order + 91, [&](int a, int b) {
        const int ca = count[a] ? count[a] : 1 << 20, cb = count[b] ? count[b] : 1 << 20;
        return ca != cb ? ca < cb : a < b;
    });
    int found = 0;
    for (int k = 0; k < 91 && found < 4; ++k) {
        const int v = order[k];
        if (count[v] == 0) break;
        for (size_t i = 0; i < picture.opaque.size(); ++i)
            if (picture.opaque[i].v == v) { picture.anchors[found++] = static_cast<int>(i); break; }
    }
    for (int k = found; k < 4; ++k) picture.anchors[k] = -1;
}

Icons::Icons() : keys_(slots, 0), index_(slots, -1) {
    current_[0] = &scratch_[0];
    current_[1] = &scratch_[1];
}

ShipPicture* Icons::find(uint64_t key) {
    for (size_t i = key % slots;; i = (i + 1) % slots) {
        if (keys_[i] == key) return kept_[static_cast<size_t>(index_[i])].get();
        if (keys_[i] == 0) return nullptr;
    }
}

void Icons::keep(uint64_t key, const ShipPicture& picture) {
    if (static_cast<int>(kept_.size()) >= most_kept) return;
    size_t i = key % slots;
    while (keys_[i] != 0) i = (i + 1) % slots;
    keys_[i] = key;
    index_[i] = static_cast<int16_t>(kept_.size());
    kept_.push_back(std::make_unique<ShipPicture>(picture));
}

namespace {

void build(const pc::ScreenView& screen, int top, int left, ShipPicture& picture) {
    picture.opaque.clear();
    picture.min_dx = picture.min_dy = 99;
    picture.max_dx = picture.max_dy = -99;
    picture.anchors_made = false;
    for (int r = 0; r < 60; ++r) {
        const uint8_t* row = screen.video + (top + r) * screen_width + left;
        uint8_t* pix = picture.pix[r];
        std::memcpy(pix, row, 60);
        const bool under_fuel = r >= icon_half + icon_rows_under_fuel;
        for (int c = 0; c < 60; c += 4) {
            uint32_t four;
            std::memcpy(&four, pix + c, 4);
            if (four == 0) continue;
            for (int k = c; k < c + 4; ++k) {
                uint8_t& v = pix[k];
                if (v == 0) continue;
                if (!ship_colour(v)) {
                    v = under_fuel ? unknown_pixel : 0;
                    continue;
                }
                const int dx = k - 30, dy = r - 30;
                picture.opaque.push_back({static_cast<int8_t>(dx), static_cast<int8_t>(dy), v});
                if (dx < picture.min_dx) picture.min_dx = dx;
                if (dx > picture.max_dx) picture.max_dx = dx;
                if (dy < picture.min_dy) picture.min_dy = dy;
                picture.max_dy = dy;
            }
        }
    }
    picture.step = picture.opaque.size() >= 20 ? read_step(picture) : -1;
}

}  // namespace

void Icons::read(const pc::ScreenView& screen) {
    for (int p = 0; p < 2; ++p) {
        const int top = icon_centre_y(p) - icon_half, left = icon_centre_x - icon_half;
        // The rows above the fuel bar tell whether the picture turned; the fuel bar below
        // moves on its own.
        bool same = read_[p];
        for (int r = 0; r < rows_above_fuel; ++r) {
            const uint8_t* row = screen.video + (top + r) * screen_width + left;
            if (same && std::memcmp(rows_[p][r], row, 60) == 0) continue;
            same = false;
            std::memcpy(rows_[p][r], row, 60);
        }
        if (same) continue;
        read_[p] = true;
        const uint64_t key = key_of(rows_[p]);
        if (ShipPicture* known = find(key)) {
            current_[p] = known;
            continue;
        }
        build(screen, top, left, scratch_[p]);
        keep(key, scratch_[p]);
        ShipPicture* kept = find(key);
        current_[p] = kept ? kept : &scratch_[p];
    }
}

}  // namespace sight
