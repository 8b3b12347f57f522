// Where the picture goes in the window and how it is blown up to fill it.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// Mode 13h pixels are 1.2 times as tall as wide: its 320x200 fill a 4:3 picture of 320x240.
constexpr int picture_unit_width = 320, picture_unit_height = 240;

struct Area {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Area&) const = default;
};

// The largest whole multiple of 320x240 that fits, centred; when not even one fits, the largest
// 4:3 rectangle. Empty for an empty window.
Area picture_area(int width, int height);

// The window scale at start: the largest multiple of 320x240 that fits the usable desktop, 1 to 3.
int default_scale(int usable_width, int usable_height);

// Nearest-neighbour scaling, sampling each destination pixel at its centre.
class Scaler {
public:
    // Recomputes the sampling only when a size changed.
    void prepare(int source_width, int source_height, int width, int height);
    // `source` holds source_width x source_height pixels; `target` points at the area's top left
    // and advances `pitch` pixels a row.
    void scale(const uint32_t* source, uint32_t* target, int pitch) const;

private:
    int source_width_ = 0, source_height_ = 0, width_ = 0, height_ = 0;
    std::vector<int> columns_, rows_;  // the source column of every target column, row of every row
};

}  // namespace host
