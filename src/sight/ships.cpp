#include "sight/ships.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sight/layout.h"

namespace sight {

namespace {

struct Box {
    int min_x = 999, max_x = -1, min_y = 999, max_y = -1;
    void add(int x, int y) {
        min_x = std::min(min_x, x); max_x = std::max(max_x, x);
        min_y = std::min(min_y, y); max_y = std::max(max_y, y);
    }
    bool empty() const { return max_x < 0; }
};

// The widest run of empty columns (or rows) between the first and the last full one.
struct Gap { int start = 0, length = 0; };
Gap widest_gap(const int (&count)[arena_side]) {
    int first = 0, last = arena_side - 1;
    while (first < arena_side && count[first] == 0) ++first;
    while (last > first && count[last] == 0) --last;
    Gap best, run;
    for (int i = first; i <= last; ++i) {
        if (count[i] == 0) {
            if (run.length == 0) run.start = i;
            if (++run.length > best.length) best = run;
        } else {
            run.length = 0;
        }
    }
    return best;
}

// The drawn centre of a picture whose pixels span `lo..hi` on the screen and `pic_lo..pic_hi`
// as offsets in the picture, at scale zoom: offset o of the picture lands near centre + o*zoom.
float centre_of(int lo, int hi, int pic_lo, int pic_hi, double zoom) {
    return static_cast<float>((lo + hi + 1 - zoom * (pic_lo + pic_hi + 1)) / 2.0);
}

// How well a group of pixels shows the picture drawn at about (cx, cy) at this scale: each pixel
// where the picture is opaque counts, twice in the picture's own colour; each where it is
// transparent counts against. The drawn centre is tried a pixel either way.
int likeness(const std::vector<Pixel>& pixels, const std::vector<int>& group, const ShipPicture& pic, float cx,
             float cy, double zoom) {
    int best = -(1 << 30);
    for (int ox = -1; ox <= 1; ++ox)
        for (int oy = -1; oy <= 1; ++oy) {
            const int bx = static_cast<int>(std::lround(cx)) + ox, by = static_cast<int>(std::lround(cy)) + oy;
            int score = 0;
            for (int i : group) {
                const Pixel& p = pixels[i];
                const int dx = static_cast<int>(std::floor((p.x - bx) / zoom + 30)) - 30;
                const int dy = static_cast<int>(std::floor((p.y - by) / zoom + 30)) - 30;
                const uint8_t v = pic.offset(dx, dy);
                score += v == 0 ? -1 : v == p.v ? 2 : 1;
            }
            best = std::max(best, score);
        }
    return best;
}

double distance2(float x0, float y0, float x1, float y1) {
    return (x0 - x1) * (x0 - x1) + (y0 - y1) * (y0 - y1);
}

// Full scale, the ships over one another: each is looked for where its picture fits, at the
// pixels of its rarest colours. Ship 2 is drawn last and shows whole; ship 1 may hide under it.
// Blast pixels count neither way: an explosion is drawn over the ships.
struct Fit { int x = 0, y = 0, score = -1; };

Fit fit(const pc::ScreenView& screen, const ArenaPixels& arena, const ShipPicture& pic, const ShipPicture* above,
        Fit above_at, const ShipPlaces& last, int player) {
    Fit best;
    double best_d = 1e30;
    const int n = static_cast<int>(pic.opaque.size());
    const int tolerance = n / 20 + 2;
    for (int a : pic.anchors) {
        if (a < 0) continue;
        const Opaque& anchor = pic.opaque[a];
        for (const Pixel& p : arena.ship) {
            if (p.v != anchor.v) continue;
            const int bx = p.x - anchor.dx, by = p.y - anchor.dy;
            int score = 0, misses = 0;
            for (const Opaque& o : pic.opaque) {
                const int x = bx + o.dx, y = by + o.dy;
                if (x < 0 || x >= arena_side || y < 0 || y >= arena_side) { ++misses; continue; }
                const uint8_t v = at(screen, x, y);
                if (v == o.v) ++score;
                else if (blast_colour(v)) continue;
                else if (above && above->offset(x - above_at.x, y - above_at.y) != 0) continue;
                else if (++misses > tolerance) break;
            }
            if (misses > tolerance) continue;
            score -= misses;
            const double d = last.seen[player] ? distance2(bx, by, last.x[player], last.y[player]) : 0;
            if (score > best.score || (score == best.score && d < best_d)) {
                best = {bx, by, score};
                best_d = d;
            }
        }
    }
    return best;
}

}  // namespace

void find_ships(const pc::ScreenView& screen, const ArenaPixels& arena, const ShipPicture (&icons)[2],
                const ShipPlaces& last, ShipPlaces& out) {
    out = ShipPlaces{};
    out.zoom = last.seen[0] ? last.zoom : 1;
    if (arena.ship.empty() || icons[0].empty() || icons[1].empty()) return;

    int columns[arena_side] = {}, rows[arena_side] = {};
    for (const Pixel& p : arena.ship) { ++columns[p.x]; ++rows[p.y]; }
    const Gap gx = widest_gap(columns), gy = widest_gap(rows);

    if (gx.length == 0 && gy.length == 0) {
        // The ships touch: only at full scale, where their pictures fit exactly.
        const Fit top = fit(screen, arena, icons[1], nullptr, {}, last, 1);
        const Fit under = top.score >= 0 ? fit(screen, arena, icons[0], &icons[1], top, last, 0) : Fit{};
        out.zoom = 1;
        if (top.score >= 0) { out.seen[1] = true; out.x[1] = top.x; out.y[1] = top.y; }
        if (under.score >= 0) { out.seen[0] = true; out.x[0] = under.x; out.y[0] = under.y; }
        return;
    }

    // Apart: the gap splits the pixels into the two ships.
    const bool by_x = gx.length >= gy.length;
    const int split = by_x ? gx.start : gy.start;
    static thread_local std::vector<int> group[2];
    group[0].clear();
    group[1].clear();
    Box box[2];
    for (int i = 0; i < static_cast<int>(arena.ship.size()); ++i) {
        const Pixel& p = arena.ship[i];
        const int g = (by_x ? p.x : p.y) >= split ? 1 : 0;
        group[g].push_back(i);
        box[g].add(p.x, p.y);
    }

    // Each way of naming the two groups gives a scale and places; the better likeness wins.
    struct Reading { float x[2], y[2]; double zoom; int score; };
    Reading reading[2];
    for (int swap = 0; swap < 2; ++swap) {
        Reading& r = reading[swap];
        double seen_extent = 0, picture_extent = 0;
        for (int g = 0; g < 2; ++g) {
            const ShipPicture& pic = icons[g ^ swap];
            seen_extent += (box[g].max_x - box[g].min_x + 1) + (box[g].max_y - box[g].min_y + 1);
            picture_extent += (pic.max_dx - pic.min_dx + 1) + (pic.max_dy - pic.min_dy + 1);
        }
        double zoom = std::clamp(seen_extent / picture_extent, 0.01, 1.0);
        // Closer than the largest separation the view keeps (130 pixels, less the few between a
        // ship's middle and its outline's), the scale is full.
        const float apart = std::max(std::fabs((box[0].min_x + box[0].max_x) - (box[1].min_x + box[1].max_x)),
                                     std::fabs((box[0].min_y + box[0].max_y) - (box[1].min_y + box[1].max_y))) / 2.0f;
        if (apart < 118 || zoom > 0.985) zoom = 1;
        r.zoom = zoom;
        r.score = 0;
        for (int g = 0; g < 2; ++g) {
            const int player = g ^ swap;
            const ShipPicture& pic = icons[player];
            r.x[player] = centre_of(box[g].min_x, box[g].max_x, pic.min_dx, pic.max_dx, zoom);
            r.y[player] = centre_of(box[g].min_y, box[g].max_y, pic.min_dy, pic.max_dy, zoom);
            r.score += likeness(arena.ship, group[g], pic, r.x[player], r.y[player], zoom);
        }
    }
    int pick = reading[1].score > reading[0].score ? 1 : 0;
    // The ships move a few pixels between copies while they are over a hundred apart: where
    // they were names them better than their pictures, which shrink to alike dots far out.
    if (last.seen[0] && last.seen[1]) {
        double d[2];
        for (int k = 0; k < 2; ++k)
            d[k] = distance2(reading[k].x[0], reading[k].y[0], last.x[0], last.y[0]) +
                   distance2(reading[k].x[1], reading[k].y[1], last.x[1], last.y[1]);
        const int margin = static_cast<int>(arena.ship.size()) / 4 + 2;
        if (std::abs(reading[0].score - reading[1].score) <= margin || std::fabs(d[0] - d[1]) > 40 * 40)
            pick = d[1] < d[0] ? 1 : 0;
    }
    const Reading& r = reading[pick];
    out.zoom = r.zoom;
    for (int p = 0; p < 2; ++p) {
        out.seen[p] = true;
        out.x[p] = r.x[p];
        out.y[p] = r.y[p];
    }
}

}  // namespace sight
