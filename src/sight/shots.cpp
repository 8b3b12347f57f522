#include "sight/shots.h"

#include <algorithm>
#include <cmath>

#include "sight/layout.h"

namespace sight {

namespace {

struct Cluster {
    int min_x, max_x, min_y, max_y;
    double sum_x = 0, sum_y = 0;
    int count = 0;
    bool near(int x, int y, int reach) const {
        return x >= min_x - reach && x <= max_x + reach && y >= min_y - reach && y <= max_y + reach;
    }
    void add(int x, int y) {
        min_x = std::min(min_x, x); max_x = std::max(max_x, x);
        min_y = std::min(min_y, y); max_y = std::max(max_y, y);
        sum_x += x; sum_y += y; ++count;
    }
    void take(const Cluster& o) {
        min_x = std::min(min_x, o.min_x); max_x = std::max(max_x, o.max_x);
        min_y = std::min(min_y, o.min_y); max_y = std::max(max_y, o.max_y);
        sum_x += o.sum_x; sum_y += o.sum_y; count += o.count;
    }
};

// Pixels within `reach` of a cluster's box join it; clusters that come to touch are joined.
// Only a few clusters can be on the screen, so the list stays short.
template <class Keep>
int clusters_of(const PixelList& pixels, int reach, Keep keep, Cluster* out, int room) {
    int n = 0;
    for (const Pixel& p : pixels) {
        if (!keep(p)) continue;
        int joined = -1;
        for (int k = 0; k < n; ++k) {
            if (!out[k].near(p.x(), p.y(), reach)) continue;
            if (joined < 0) { out[k].add(p.x(), p.y()); joined = k; }
            else { out[joined].take(out[k]); out[k] = out[--n]; --k; }
        }
        if (joined >= 0) continue;
        if (n < room) { out[n] = {p.x(), p.x(), p.y(), p.y()}; out[n++].add(p.x(), p.y()); }
        else out[n - 1].add(p.x(), p.y());
    }
    return n;
}

// A picture of half size h, drawn at scale zoom, spans offsets trunc(-h*zoom) to the last
// offset below h*zoom; cut by the arena's edge, its centre is found from the side that shows.
float centre_along(int lo, int hi, int h, double zoom) {
    const int first = scaled_first(h, zoom);
    const int last = static_cast<int>(std::ceil(h * zoom)) - 1;
    if (lo == 0 && hi < arena_side - 1) return static_cast<float>(hi - last);
    if (hi == arena_side - 1 && lo > 0) return static_cast<float>(lo - first);
    return static_cast<float>((lo - first + hi - last) / 2.0);
}

}  // namespace

int find_shells(const ArenaPixels& arena, double zoom, Spot* spots, int room) {
    Cluster found[8];
    const int n = clusters_of(arena.shell, 2, [](const Pixel&) { return true; }, found, 8);
    // A ship flying over a shell may cut it in two: parts that fit one shell are one.
    const int side = static_cast<int>(std::ceil(20 * zoom)) + 1;
    int kept = 0;
    Cluster shells[8];
    for (int k = 0; k < n; ++k) {
        int into = -1;
        for (int j = 0; j < kept && into < 0; ++j) {
            Cluster both = shells[j];
            both.take(found[k]);
            if (both.max_x - both.min_x < side && both.max_y - both.min_y < side) into = j;
        }
        if (into >= 0) shells[into].take(found[k]);
        else shells[kept++] = found[k];
    }
    const int count = std::min(kept, room);
    for (int k = 0; k < count; ++k)
        spots[k] = {centre_along(shells[k].min_x, shells[k].max_x, 10, zoom),
                    centre_along(shells[k].min_y, shells[k].max_y, 10, zoom)};
    return count;
}

// Each blast's rings darken toward a centre pixel next to the shell's place, and the darkest
// shade (141) lies around it at any scale: a cluster of those is one blast. A blast whose
// centre a ship covers is placed by its outline.
int find_blasts(const ArenaPixels& arena, double zoom, Spot* spots, int room) {
    constexpr uint8_t darkest = 141;
    Cluster centres[8];
    const int n = clusters_of(arena.blast, 2, [](const Pixel& p) { return p.v() == darkest; }, centres, 8);
    int count = 0;
    const double below = zoom >= 1 ? 1 : 0;  // at full scale the centre is the row above the place
    for (int k = 0; k < n && count < room; ++k)
        spots[count++] = {static_cast<float>(centres[k].sum_x / centres[k].count),
                          static_cast<float>(centres[k].sum_y / centres[k].count + below)};
    if (count > 0 || arena.blast.empty()) return count;
    Cluster whole[4];
    const int m = clusters_of(arena.blast, 2, [](const Pixel&) { return true; }, whole, 4);
    for (int k = 0; k < m && count < room; ++k)
        spots[count++] = {centre_along(whole[k].min_x, whole[k].max_x, 15, zoom),
                          centre_along(whole[k].min_y, whole[k].max_y, 15, zoom)};
    return count;
}

}  // namespace sight
