// Shells in flight and blasts, from the arena's shell and blast pixels.
#pragma once

#include "sight/arena.h"
#include "sight/scene.h"

namespace sight {

// At most `room` spots each; the view's scale says how large the pictures are drawn.
int find_shells(const ArenaPixels& arena, double zoom, Spot* spots, int room);
int find_blasts(const ArenaPixels& arena, double zoom, Spot* spots, int room);

}  // namespace sight
