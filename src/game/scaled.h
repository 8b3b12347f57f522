// The screen offsets a picture covers when it is drawn scaled, and the source row or column each
// offset shows. Shared by the shells, the blasts and the ships of the arena.
#pragma once

namespace zorvane {

struct scaled_span {
    int first = 0;   // the first offset from the picture's screen centre
    int count = 0;   // offsets first, first + 1, ...; at most 2h
    int source[60];  // source index of offset first + i, within 0..2h-1
};

// For a picture of half size h (at most 30) at a scale 0 < zoom <= 1: offsets from the
// truncation of -h*zoom up while h*zoom stays above the offset.
scaled_span span_of(int h, double zoom);

}  // namespace zorvane
