#include "game/scaled.h"

#include <algorithm>

#include "game/whole.h"

namespace zorvane {

// The same range serves rows and columns, so its source indices are worked out once per
// picture and not once per pixel. At the exact ends of the range the division can round an
// index out to 2h (or a hair below 0, which truncates to 0); it is held at 2h - 1.
scaled_span span_of(int h, double zoom) {
    scaled_span sp;
    const double reach = h * zoom;
    sp.first = trunc_to<int>(-reach);
    for (int off = sp.first; reach > off && sp.count < 2 * h; ++off) {
        const int index = trunc_to<int>(off / zoom + h);
        sp.source[sp.count++] = std::clamp(index, 0, 2 * h - 1);
    }
    return sp;
}

}  // namespace zorvane
