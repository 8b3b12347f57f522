/*
 * Places a 4:3 picture in a window and blows source pixels up to fill it. Scaler works in two
 * steps: prepare turns the sizes into index tables and scale only looks them up, so prepare has to
 * run first with the sizes of the buffers scale will get.
 */
#include "host/window/layout.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr int largest_default_scale = 3;

// The source index whose pixel covers the centre of target pixel i.
int sample(int i, int source_size, int size) {
    // This is (i + 0.5) * source_size / size in whole numbers. From 200 rows to 240, target rows 2
    // and 3 both give source row 2.
    return static_cast<int>((static_cast<int64_t>(2 * i + 1) * source_size) / (int64_t{2} * size));
}

}  // namespace

Area picture_area(int width, int height) {
    Area a;
    if (width <= 0 || height <= 0) return a;
    // A 1000x700 window gives min(3, 2) = 2, so 640x480 at (180, 110).
    const int k = std::min(width / picture_unit_width, height / picture_unit_height);
    if (k >= 1) {
        a.w = picture_unit_width * k, a.h = picture_unit_height * k;
    } else if (static_cast<int64_t>(width) * 3 <= static_cast<int64_t>(height) * 4) {
        // 300x300 is too narrow for one unit, so the width rules: 300x225.
        a.w = width, a.h = width * 3 / 4;
    } else {
        a.w = height * 4 / 3, a.h = height;
    }
    a.x = (width - a.w) / 2, a.y = (height - a.h) / 2;
    return a;
}

int default_scale(int usable_width, int usable_height) {
    const int fits = std::min(usable_width / picture_unit_width, usable_height / picture_unit_height);
    // A desktop smaller than one unit gives 0, raised here to 1.
    return std::clamp(fits, 1, largest_default_scale);
}

void Scaler::prepare(int source_width, int source_height, int width, int height) {
    if (source_width == source_width_ && source_height == source_height_ && width == width_ && height == height_)
        return;
    source_width_ = source_width, source_height_ = source_height, width_ = width, height_ = height;
    columns_.resize(static_cast<std::size_t>(std::max(width, 0)));
    rows_.resize(static_cast<std::size_t>(std::max(height, 0)));
    for (int x = 0; x < width; ++x) columns_[x] = sample(x, source_width, width);
    for (int y = 0; y < height; ++y) rows_[y] = sample(y, source_height, height);
}

void Scaler::scale(const uint32_t* source, uint32_t* target, int pitch) const {
    const std::size_t row_bytes = static_cast<std::size_t>(width_) * sizeof(uint32_t);
    for (int y = 0; y < height_; ++y) {
        uint32_t* out = target + static_cast<std::ptrdiff_t>(y) * pitch;
        // Most rows repeat the one above: copying it is cheaper than sampling again.
        if (y > 0 && rows_[y] == rows_[y - 1]) {
            // The row above is already finished because the rows are filled from the top down.
            std::memcpy(out, out - pitch, row_bytes);
            continue;
        }
        const uint32_t* in = source + static_cast<std::ptrdiff_t>(rows_[y]) * source_width_;
        for (int x = 0; x < width_; ++x) out[x] = in[columns_[x]];
    }
}

}  // namespace host
