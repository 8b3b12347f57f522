#include "window_icon.h"

#include <algorithm>
#include <cmath>

#include "assets/raster.h"
#include "assets/ship_shape.h"

namespace host {

namespace {

using namespace art;

constexpr int size = 64;

// Player 1's colours on the title picture.
constexpr Colour steel{20, 24, 28}, steel_light{33, 41, 43}, trim{8, 6, 63}, trim_light{30, 47, 61}, white{63, 63, 63};

// The ship nose up and to the right, filling the icon: what each part covers goes into `cover`
// as well, which becomes the icon's transparency.
void paint(Canvas& colour, Canvas& cover) {
    const Placement at{{size / 2.0 - 2, size / 2.0 + 2}, -pi / 4, 1.35};
    const Box box = at.reach(30);
    auto part = [&](auto inside, auto paint) {
        auto in = [&](Point p) { return inside(at.local(p)); };
        colour.fill(box, in, [&](Point p) { return paint(at.local(p)); });
        cover.fill(box, in, [](Point) { return white; });
    };
    for (int side : {-1, 1}) {
        const auto wing = ship::wing(side);
        part([&](Point q) { return inside_polygon(wing, q); },
             [&](Point q) { return segment_distance(q, wing[0], wing[1]) < 1.5 ? trim_light : side < 0 ? steel_light : steel; });
        part([side](Point q) { return ship::in_pod(q, side); },
             [](Point q) { return q.x > ship::pod_front - 1.8 ? trim_light : steel_light; });
    }
    part([](Point q) { return inside_polygon(ship::hull(), q); },
         [](Point q) { return q.x > -2 && q.x < 0.5 ? trim : q.y < 0 ? white : steel_light; });
    part(ship::in_canopy, [](Point q) { return q.y < -0.3 ? white : trim_light; });
}

uint32_t level(double dac) { return static_cast<uint32_t>(std::lround(std::clamp(dac, 0.0, 63.0) * 255.0 / 63.0)); }

}  // namespace

void set_window_icon(SDL_Window* window) {
    Canvas colour(size, size, Colour{}), cover(size, size, Colour{});
    paint(colour, cover);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < size; ++x) {
            // The colour canvas blends each edge with black; the cover tells how much.
            const double alpha = cover.at(x, y).r / 63.0;
            const Colour c = alpha > 0 ? scaled(colour.at(x, y), 1 / alpha) : Colour{};
            row[x] = level(alpha * 63) << 24 | level(c.r) << 16 | level(c.g) << 8 | level(c.b);
        }
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace host
