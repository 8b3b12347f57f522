// Reading the screenshots the programs write, for scenario tests.
#pragma once

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Decodes a PNG file through libpng into one block of bytes in memory. read_png takes size and
// colour type from the header, copies the palette of an indexed file, sets the conversions and
// then reads the rows, top first, into pixels. at() looks up one byte in that block, so it fits
// shots with one byte per pixel.
struct Shot {
    int width = 0, height = 0;
    bool indexed = false;
    bool alpha = false;                         // RGBA quads, where asked for and the file has them
    std::vector<uint8_t> pixels;                // indices (indexed) or RGB triples
    std::vector<std::array<uint8_t, 3>> palette;  // PLTE of an indexed shot
    // No bounds check; at width 320, (2, 1) is byte 322.
    uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline bool read_png(const std::string& path, Shot& shot, bool keep_alpha = false) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so a damaged file ends in false, with shot
    // perhaps partly filled.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    shot.width = static_cast<int>(png_get_image_width(png, info));
    shot.height = static_cast<int>(png_get_image_height(png, info));
    const int type = png_get_color_type(png, info);
    shot.indexed = type == PNG_COLOR_TYPE_PALETTE;
    if (shot.indexed) {
        png_colorp plte = nullptr;
        int n = 0;
        png_get_PLTE(png, info, &plte, &n);
        // Entries are appended, so shot must come in with an empty palette.
        for (int i = 0; i < n; ++i) shot.palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
    }
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    shot.alpha = keep_alpha && type == PNG_COLOR_TYPE_RGBA;
    if (type == PNG_COLOR_TYPE_RGBA && !shot.alpha) png_set_strip_alpha(png);
    // Must follow the conversions above, since the row size below counts them: 320 RGBA pixels
    // take 960 bytes stripped, 1280 with alpha kept.
    png_read_update_info(png, info);
    const std::size_t row = png_get_rowbytes(png, info);
    shot.pixels.resize(row * shot.height);
    std::vector<png_bytep> rows(shot.height);
    // The row pointers lead into pixels, which must not be resized until the read is done.
    for (int y = 0; y < shot.height; ++y) rows[y] = shot.pixels.data() + row * y;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}
