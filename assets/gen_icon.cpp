// Paints the game's icon (icon_paint.h) at one size and writes it as a PNG with an alpha channel.
//
// Usage: gen_icon <size in pixels> <output file>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "icon_paint.h"
#include "raster.h"

using namespace art;

namespace {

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
    const icon::Icon painted = icon::paint(size);
    return write_png(argv[2], painted.picture, painted.cover) ? 0 : 1;
}
