/*
 * Writes pictures to PNG files through libpng, either as 8-bit palette indices or as RGB triples.
 * Both public functions describe their pixels in a Picture, which borrows the caller's memory, and
 * pass it to write_picture. That function owns the file and turns failures into one message, while
 * encode owns the libpng structures and is where libpng's error jumps land.
 */
#include "host/headless/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "host/dac_colour.h"
#include "host/render.h"

namespace host {

namespace {

// libpng reports trouble by longjmp; the message is kept here on the way out.
struct WriteFailure {
    char message[200] = "";
};

void on_png_error(png_structp png, png_const_charp message) {
    auto* failure = static_cast<WriteFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    // libpng does not allow an error handler to return, so control jumps back to the setjmp in
    // encode. The message is copied first, as it may not outlive the jump.
    png_longjmp(png, 1);
}

// An empty handler keeps warnings quiet; with a null one libpng would print them to stderr.
void on_png_warning(png_structp, png_const_charp) {}

struct Picture {
    int width, height;
    int color_type;           // PNG_COLOR_TYPE_PALETTE or PNG_COLOR_TYPE_RGB
    const png_color* palette;  // 256 entries for an indexed picture
    const uint8_t* pixels;     // rows of width (indexed) or width*3 (RGB) bytes
};

// Nothing with a destructor lives in this frame: a longjmp out of libpng skips them.
bool encode(std::FILE* file, const Picture& picture, WriteFailure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (!png) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // This has to stand before the libpng calls that write, since their errors come back here as a
    // second, nonzero return of setjmp. png and info are not changed after it, so their values are
    // still good for the cleanup. On such a return the message is already filled in by
    // on_png_error.
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info) std::snprintf(failure.message, sizeof failure.message, "out of memory");
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 picture.color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const int bytes_per_pixel = picture.color_type == PNG_COLOR_TYPE_PALETTE ? 1 : 3;
    if (picture.color_type == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, picture.palette, 256);
        // Filters rarely pay for indexed pictures.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    png_write_info(png, info);
    // Rows are packed without padding: 320 indexed pixels take 320 bytes, so row 2 starts at byte
    // 640, while 320 RGB pixels take 960.
    const std::size_t stride = static_cast<std::size_t>(picture.width) * bytes_per_pixel;
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, picture.pixels + static_cast<std::size_t>(y) * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_picture(const std::string& path, const Picture& picture, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = "cannot write \"" + path + "\": " + why;
        return false;
    };
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return fail(std::strerror(errno));
    WriteFailure failure;
    const bool encoded = encode(file, picture, failure);
    // Output is buffered, so a full disk may show only at the flush. Its errno is saved because
    // fclose can overwrite it, and the file is closed before the results are judged, so no failure
    // leaks the handle. The earliest failure is the one reported.
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int flush_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!encoded) return fail(failure.message);
    if (!flushed) return fail(std::strerror(flush_errno));
    if (!closed) return fail(std::strerror(errno));
    return true;
}

}  // namespace

bool write_screen_png(const std::string& path, const pc::ScreenView& screen, std::string* error) {
    if (screen.mode != 0x13) {
        const RgbImage image = render_screen(screen, false);
        return write_rgb_png(path, image.width, image.height, image.rgb.data(), error);
    }
    png_color palette[256];
    for (int i = 0; i < 256; ++i) {
        const auto c = shown_colour(screen.dac[i]);
        palette[i] = {c[0], c[1], c[2]};
    }
    // Each byte of video memory is already an index into the palette, so the 64000 pixels are
    // passed on without conversion.
    return write_picture(path, Picture{320, 200, PNG_COLOR_TYPE_PALETTE, palette, screen.video}, error);
}

bool write_rgb_png(const std::string& path, int width, int height, const uint8_t* rgb, std::string* error) {
    return write_picture(path, Picture{width, height, PNG_COLOR_TYPE_RGB, nullptr, rgb}, error);
}

}  // namespace host
