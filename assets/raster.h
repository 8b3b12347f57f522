// A small painter for the generators: shapes are painted one over the other onto a canvas of
// DAC colours with smooth edges, and the finished canvas is matched to a fixed palette.
//
// A shape is a test "is this point inside" plus a paint "what colour is here", both taken in
// pixel units with (0,0) the top-left corner of the top-left pixel. Each pixel is sampled on a
// grid of points, so edges blend into what lies below by how much of the pixel they cover.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace art {

constexpr double pi = 3.141592653589793;

// A colour in the DAC's own 6-bit levels, 0 to 63 per component, kept fractional while painting.
struct Colour {
    double r = 0, g = 0, b = 0;
};

inline Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline Colour scaled(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }

inline double clamp01(double t) { return std::clamp(t, 0.0, 1.0); }

inline double smoothstep(double edge0, double edge1, double x) {
    const double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// A colour along a ramp of stops spread evenly over 0..1.
inline Colour ramp(std::initializer_list<Colour> stops, double t) {
    const std::vector<Colour> s(stops);
    t = clamp01(t) * static_cast<double>(s.size() - 1);
    const std::size_t i = std::min(static_cast<std::size_t>(t), s.size() - 2);
    return mix(s[i], s[i + 1], t - static_cast<double>(i));
}

struct Point {
    double x = 0, y = 0;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
inline double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline double length(Point a) { return std::sqrt(dot(a, a)); }

// Turns `p` about `centre` by `angle` radians (clockwise on the screen, since y grows downward).
inline Point rotated(Point p, Point centre, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const Point d = p - centre;
    return {centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c};
}

// The even-odd rule: a point is inside when a ray from it crosses the outline an odd number of times.
inline bool inside_polygon(const std::vector<Point>& poly, Point p) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Distance from `p` to the segment from `a` to `b`.
inline double segment_distance(Point p, Point a, Point b) {
    const Point ab = b - a;
    const double t = clamp01(dot(p - a, ab) / dot(ab, ab));
    return length(p - (a + ab * t));
}

struct Box {
    double x0, y0, x1, y1;
};

// A figure drawn in its own coordinates, placed by a turn, a size and a position on the canvas.
struct Placement {
    Point centre;
    double angle = 0, scale = 1;
    Point local(Point p) const { return rotated(p - centre, {0, 0}, -angle) * (1 / scale); }
    // The square round the centre that holds everything within `radius` of the figure's origin.
    Box reach(double radius) const {
        const double r = radius * scale;
        return {centre.x - r, centre.y - r, centre.x + r, centre.y + r};
    }
};

class Canvas {
public:
    Canvas(int width, int height, Colour ground)
        : w_(width), h_(height), px_(static_cast<std::size_t>(width * height), ground) {}

    int width() const { return w_; }
    int height() const { return h_; }
    Colour at(int x, int y) const { return px_[index(x, y)]; }
    void set(int x, int y, Colour c) { px_[index(x, y)] = c; }

    // Paints `paint` wherever `inside` holds, within `box`. `opacity` lets a shape glow or fade.
    template <class Inside, class Paint>
    void fill(Box box, Inside inside, Paint paint, double opacity = 1.0) {
        constexpr int n = 4;  // n x n samples per pixel
        const int xa = std::max(0, static_cast<int>(std::floor(std::max(box.x0, 0.0))));
        const int ya = std::max(0, static_cast<int>(std::floor(std::max(box.y0, 0.0))));
        const int xb = std::min(w_, static_cast<int>(std::ceil(std::min(box.x1, double(w_)))));
        const int yb = std::min(h_, static_cast<int>(std::ceil(std::min(box.y1, double(h_)))));
        for (int y = ya; y < yb; ++y)
            for (int x = xa; x < xb; ++x) {
                Colour sum;
                int hits = 0;
                for (int sy = 0; sy < n; ++sy)
                    for (int sx = 0; sx < n; ++sx) {
                        const Point p{x + (sx + 0.5) / n, y + (sy + 0.5) / n};
                        if (!inside(p)) continue;
                        const Colour c = paint(p);
                        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                        ++hits;
                    }
                if (!hits) continue;
                const double cover = opacity * hits / (n * n);
                Colour& dst = px_[index(x, y)];
                dst = mix(dst, scaled(sum, 1.0 / hits), cover);
            }
    }

    // Blends `paint` over the box with a strength of its own at every pixel centre (glows, haze).
    template <class Strength, class Paint>
    void glaze(Box box, Strength strength, Paint paint) {
        const int xa = std::max(0, static_cast<int>(std::floor(box.x0)));
        const int ya = std::max(0, static_cast<int>(std::floor(box.y0)));
        const int xb = std::min(w_, static_cast<int>(std::ceil(box.x1)));
        const int yb = std::min(h_, static_cast<int>(std::ceil(box.y1)));
        for (int y = ya; y < yb; ++y)
            for (int x = xa; x < xb; ++x) {
                const Point p{x + 0.5, y + 0.5};
                const double a = clamp01(strength(p));
                if (a <= 0) continue;
                Colour& dst = px_[index(x, y)];
                dst = mix(dst, paint(p), a);
            }
    }

private:
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y * w_ + x); }
    int w_, h_;
    std::vector<Colour> px_;
};

// Matches colours to the nearest entry of a palette. The eye weighs green most and blue least.
class Palette {
public:
    Palette(const Colour* entries, int count) : entries_(entries, entries + count) {}

    int size() const { return static_cast<int>(entries_.size()); }
    Colour entry(int i) const { return entries_[static_cast<std::size_t>(i)]; }

    uint8_t nearest(Colour c) const {
        int best = 0;
        double best_d = 1e30;
        for (int i = 0; i < size(); ++i) {
            const Colour e = entries_[static_cast<std::size_t>(i)];
            const double dr = c.r - e.r, dg = c.g - e.g, db = c.b - e.b;
            const double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (d < best_d) best_d = d, best = i;
        }
        return static_cast<uint8_t>(best);
    }

    // The canvas as palette indices, row by row from the top. `dither` (in DAC levels) spreads a
    // small ordered pattern over smooth gradients so that they do not break into bands.
    std::vector<uint8_t> indices(const Canvas& canvas, double dither = 0.0) const {
        static constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        std::vector<uint8_t> out;
        out.reserve(static_cast<std::size_t>(canvas.width() * canvas.height()));
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                const double d = dither * ((bayer[y & 3][x & 3] + 0.5) / 16.0 - 0.5);
                const Colour c = canvas.at(x, y);
                out.push_back(nearest({c.r + d, c.g + d, c.b + d}));
            }
        return out;
    }

private:
    std::vector<Colour> entries_;
};

// Writes the bytes as they are, or reports why it could not.
inline bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A small repeatable random source, so that every build paints the same stars.
class Dice {
public:
    explicit Dice(uint32_t seed) : s_(seed) {}
    uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    double unit() { return (next() >> 8) / 16777216.0; }  // 0 <= u < 1
private:
    uint32_t s_;
};

// Smooth value noise summed over a few octaves, 0 to about 1: the texture of clouds and gas.
inline double cloud(Point p, uint32_t seed, int octaves = 4) {
    auto lattice = [seed](int x, int y) {
        uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
                     seed * 0xCB1AB31Fu;
        h ^= h >> 13;
        h *= 0x5BD1E995u;
        h ^= h >> 15;
        return (h & 0xFFFF) / 65535.0;
    };
    auto noise = [&](Point q) {
        const int x0 = static_cast<int>(std::floor(q.x)), y0 = static_cast<int>(std::floor(q.y));
        const double fx = smoothstep(0, 1, q.x - x0), fy = smoothstep(0, 1, q.y - y0);
        const double top = lattice(x0, y0) + (lattice(x0 + 1, y0) - lattice(x0, y0)) * fx;
        const double bottom = lattice(x0, y0 + 1) + (lattice(x0 + 1, y0 + 1) - lattice(x0, y0 + 1)) * fx;
        return top + (bottom - top) * fy;
    };
    double sum = 0, weight = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * noise(p);
        total += weight;
        p = p * 2.03 + Point{17.1, 3.7};
        weight *= 0.5;
    }
    return sum / total;
}

}  // namespace art
