#include "sight/ships.h"

#include <algorithm>
#include <cmath>
#include <bit>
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
template <class Full>
Gap widest_gap(Full full) {
    int first = 0, last = arena_side - 1;
    while (first < arena_side && !full(first)) ++first;
    while (last > first && !full(last)) --last;
    Gap best, run;
    for (int i = first; i <= last; ++i) {
        if (!full(i)) {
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

// Offsets on the screen from a picture's drawn centre, turned into offsets in the picture:
// offset o shows the picture's index trunc(o/zoom + 30), made once per copy for the offsets a
// ship can reach.
struct Unzoom {
    int8_t of[401];
    explicit Unzoom(double zoom) {
        for (int o = -200; o <= 200; ++o) {
            const double index = std::floor(o / zoom + 30);
            of[o + 200] = static_cast<int8_t>(index < 0 || index > 59 ? 127 : index - 30);
        }
    }
    int operator()(int o) const { return o < -200 || o > 200 ? 127 : of[o + 200]; }
};

// How well a group of pixels shows the picture drawn at about (cx, cy) at this scale: each pixel
// where the picture is opaque counts, twice in the picture's own colour; each where it is
// transparent counts against. Scaled, the drawn centre is tried a pixel either way.
struct Side { bool by_x; int split, side; };  // the pixels on one side of the gap between the ships
bool on(const Side& g, const Pixel& p) { return ((g.by_x ? p.x() : p.y()) >= g.split ? 1 : 0) == g.side; }

int likeness(const PixelList& pixels, const Side& group, const ShipPicture& pic, float cx, float cy,
             const Unzoom& unzoom, bool full_scale) {
    int best = -(1 << 30);
    const int reach = full_scale ? 0 : 1;
    for (int ox = -reach; ox <= reach; ++ox)
        for (int oy = -reach; oy <= reach; ++oy) {
            const int bx = static_cast<int>(std::lround(cx)) + ox, by = static_cast<int>(std::lround(cy)) + oy;
            int score = 0;
            for (const Pixel& p : pixels) {
                if (!on(group, p)) continue;
                const uint8_t v = pic.offset(unzoom(p.x() - bx), unzoom(p.y() - by));
                score += v == 0 ? -1 : v == p.v() ? 2 : 1;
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

Fit fit(const pc::ScreenView& screen, const PixelList& pixels, ShipPicture& pic, const ShipPicture* above,
        Fit above_at, const ShipPlaces& last, int player) {
    make_anchors(pic);
    Fit best;
    double best_d = 1e30;
    const int n = static_cast<int>(pic.opaque.size());
    const int tolerance = n / 20 + 2;
    for (int a : pic.anchors) {
        if (a < 0) continue;
        const Opaque& anchor = pic.opaque[a];
        for (const Pixel& p : pixels) {
            if (p.v() != anchor.v) continue;
            const int bx = p.x() - anchor.dx, by = p.y() - anchor.dy;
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

void find_ships(const pc::ScreenView& screen, ArenaPixels& arena, ShipPicture* const (&icons)[2],
                const ShipPlaces& last, ShipPlaces& out) {
    out = ShipPlaces{};
    out.zoom = last.seen[0] ? last.zoom : 1;
    if (arena.ship_rows_count == 0 || icons[0]->empty() || icons[1]->empty()) return;

    const Gap gx = widest_gap([&](int x) { return arena.ship_column(x); });
    const Gap gy = widest_gap([&](int y) { return arena.ship_row(y); });

    if (gx.length == 0 && gy.length == 0) {
        // The ships touch: only at full scale, where their pictures fit exactly.
        const PixelList& pixels = ship_pixels(screen, arena);
        const Fit top = fit(screen, pixels, *icons[1], nullptr, {}, last, 1);
        const Fit under = top.score >= 0 ? fit(screen, pixels, *icons[0], icons[1], top, last, 0) : Fit{};
        out.zoom = 1;
        if (top.score >= 0) { out.seen[1] = true; out.x[1] = top.x; out.y[1] = top.y; }
        if (under.score >= 0) { out.seen[0] = true; out.x[0] = under.x; out.y[0] = under.y; }
        return;
    }

    // Apart: the gap splits the pixels into the two ships.
    const bool by_x = gx.length >= gy.length;
    const int split = by_x ? gx.start : gy.start;
    const Side group[2] = {{by_x, split, 0}, {by_x, split, 1}};
    // Along the gap each ship's extent is the columns (or rows) on its side; across it, the
    // rows (or columns) its side of the bits reaches.
    Box box[2];
    for (int g = 0; g < 2; ++g) {
        int lo = g == 0 ? 0 : split, hi = g == 0 ? split - 1 : arena_side - 1;
        const auto full = [&](int i) { return by_x ? arena.ship_column(i) : arena.ship_row(i); };
        while (lo < hi && !full(lo)) ++lo;
        while (hi > lo && !full(hi)) --hi;
        int across_lo = 999, across_hi = -1;
        if (by_x) {
            // The columns on this side, as a mask of each row's four words.
            uint64_t side[4];
            for (int k = 0; k < 4; ++k) {
                const int first = 64 * k;
                uint64_t below = 0;  // bits of the columns left of the split in this word
                if (split >= first + 64) below = ~0ull;
                else if (split > first) below = (1ull << (split - first)) - 1;
                side[k] = g == 0 ? below : ~below;
            }
            for (int y = 0; y < arena_side; ++y) {
                const uint64_t* bits = arena.ship_bits[y];
                if (((bits[0] & side[0]) | (bits[1] & side[1]) | (bits[2] & side[2]) | (bits[3] & side[3])) == 0) continue;
                across_lo = std::min(across_lo, y);
                across_hi = y;
            }
            box[g] = {lo, hi, across_lo, across_hi};
        } else {
            uint64_t columns[4] = {};
            for (int y = lo; y <= hi; ++y)
                for (int k = 0; k < 4; ++k) columns[k] |= arena.ship_bits[y][k];
            for (int k = 0; k < 4; ++k)
                if (columns[k] != 0) {
                    across_lo = std::min(across_lo, 64 * k + std::countr_zero(columns[k]));
                    across_hi = std::max(across_hi, 64 * k + 63 - std::countl_zero(columns[k]));
                }
            box[g] = {across_lo, across_hi, lo, hi};
        }
    }

    // Each way of naming the two groups gives a scale and places; the better likeness wins.
    struct Reading { float x[2], y[2]; double zoom; int score; };
    Reading reading[2];
    for (int swap = 0; swap < 2; ++swap) {
        Reading& r = reading[swap];
        double seen_extent = 0, picture_extent = 0;
        for (int g = 0; g < 2; ++g) {
            const ShipPicture& pic = *icons[g ^ swap];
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
        for (int g = 0; g < 2; ++g) {
            const int player = g ^ swap;
            const ShipPicture& pic = *icons[player];
            r.x[player] = centre_of(box[g].min_x, box[g].max_x, pic.min_dx, pic.max_dx, zoom);
            r.y[player] = centre_of(box[g].min_y, box[g].max_y, pic.min_dy, pic.max_dy, zoom);
        }
    }
    // The ships move a few pixels between copies while they are a hundred or more apart: where
    // they were names them, unless both readings are near it. Then their pictures do (far out
    // they shrink to alike dots, and where they were is all there is to go by).
    double d[2] = {0, 0};
    const bool remembered = last.seen[0] && last.seen[1];
    if (remembered)
        for (int k = 0; k < 2; ++k)
            d[k] = distance2(reading[k].x[0], reading[k].y[0], last.x[0], last.y[0]) +
                   distance2(reading[k].x[1], reading[k].y[1], last.x[1], last.y[1]);
    int pick = d[1] < d[0] ? 1 : 0;
    if (!remembered || std::fabs(d[0] - d[1]) <= 40 * 40) {
        const PixelList& pixels = ship_pixels(screen, arena);
        for (Reading& r : reading) {
            const Unzoom unzoom(r.zoom);
            r.score = 0;
            for (int g = 0; g < 2; ++g) {
                const int player = g ^ static_cast<int>(&r - reading);
                r.score += likeness(pixels, group[g], *icons[player], r.x[player], r.y[player], unzoom, r.zoom == 1);
            }
        }
        const int margin = pixels.size() / 4 + 2;
        if (!remembered || std::abs(reading[0].score - reading[1].score) > margin)
            pick = reading[1].score > reading[0].score ? 1 : 0;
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
