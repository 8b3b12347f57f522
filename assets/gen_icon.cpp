// Paints the game's icon at one size and writes it as a PNG with an alpha channel: the first
// player's ship from the title, climbing to the top right out of a tile of deep space with
// rounded corners.
//
// Each size is painted anew from the outlines rather than scaled from a larger one, so that the
// small ones stay sharp. Unlike the data files the icon is not bound to a palette: the painter's
// colours go out as they are, from the DAC's six bits to eight.
//
// Usage: gen_icon <size in pixels> <output file>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster.h"
#include "ship_paint.h"

using namespace art;

namespace {

constexpr Colour space_light{7, 9, 22};
constexpr Colour space_dark{1, 1, 6};
constexpr Colour haze{14, 20, 40};
constexpr Colour white{63, 63, 63};

// Brighter steel than the title's, which would sink into the dark tile at small sizes.
constexpr ship::Look blue_ship{{8, 14, 63},  {30, 47, 61}, {16, 19, 24}, {31, 36, 42},
                               {46, 52, 56}, white,        {white, {61, 63, 10}, {55, 45, 8}, {50, 30, 6}, {50, 4, 0}}};

struct Tile {
    double size, margin, corner;
    bool inside(Point p) const {
        // The nearest point of the tile's inner square, shrunk by the corner's radius.
        const double lo = margin + corner, hi = size - margin - corner;
        const Point nearest{std::clamp(p.x, lo, hi), std::clamp(p.y, lo, hi)};
        return length(p - nearest) <= corner;
    }
};

void paint_space(Canvas& c, const Tile& tile) {
    const double s = tile.size;
    c.glaze({0, 0, s, s}, [](Point) { return 1.0; },
            [s](Point p) { return mix(space_light, space_dark, clamp01((p.x + p.y) / (2 * s))); });
    // A faint glow behind the ship, so that its dark side still stands out.
    c.glaze({0, 0, s, s}, [s](Point p) { return 0.6 * (1 - smoothstep(0.0, 0.45 * s, length(p - Point{s / 2, s / 2}))); },
            [](Point) { return haze; });
    if (s < 32) return;  // stars would only be specks of noise
    Dice dice(0x1C0);
    for (int i = 0; i < 14; ++i) {
        const Point at{s * (0.12 + 0.76 * dice.unit()), s * (0.12 + 0.76 * dice.unit())};
        const double radius = s / 128 * (0.6 + dice.unit());
        c.fill({at.x - radius - 1, at.y - radius - 1, at.x + radius + 1, at.y + radius + 1},
               [at, radius](Point p) { return length(p - at) < radius; }, [](Point) { return white; }, 0.8);
    }
}

uint8_t eight_bits(double level) {
    const double v = std::round(clamp01(level / 63) * 255);
    return static_cast<uint8_t>(v);
}

bool write_png(const std::string& path, const Canvas& picture, const Canvas& cover) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const int w = picture.width(), h = picture.height();
    std::vector<uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Colour c = picture.at(x, y);
            uint8_t* px = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            px[0] = eight_bits(c.r), px[1] = eight_bits(c.g), px[2] = eight_bits(c.b);
            px[3] = eight_bits(cover.at(x, y).r);
        }
    bool ok = false;
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < h; ++y) png_write_row(png, &rgba[static_cast<std::size_t>(y) * w * 4]);
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "%s: could not be written\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "usage: %s <size in pixels, 16 to 1024> <output file>\n", argv[0]);
        return 2;
    }
    const double s = size;
    const Tile tile{s, s / 32, s * 0.2};
    Canvas picture(size, size, space_dark);
    paint_space(picture, tile);
    // From the jets' tips to the nose the ship is 54.5 units long; its middle goes in the middle.
    const double scale = s / 52, angle = -pi / 4;
    const Point middle{s / 2, s / 2}, nose_ward{std::cos(angle), std::sin(angle)};
    ship::paint_lit(picture, {middle + nose_ward * (7.25 * scale), angle, scale}, blue_ship);

    // How much of each pixel the tile covers, painted as a grey on black: the alpha channel.
    Canvas cover(size, size, Colour{});
    cover.fill({0, 0, s, s}, [&tile](Point p) { return tile.inside(p); }, [](Point) { return white; });
    return write_png(argv[2], picture, cover) ? 0 : 1;
}
