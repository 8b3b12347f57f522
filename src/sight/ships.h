// Where the two ships are in the arena, and the view's scale, from the arena's ship pixels and
// the two icons (the arena draws each ship's icon picture, scaled and with its black left out).
#pragma once

#include "pc/host_link.h"
#include "sight/arena.h"
#include "sight/icon.h"

namespace sight {

struct ShipPlaces {
    bool seen[2] = {false, false};
    float x[2] = {0, 0}, y[2] = {0, 0};
    double zoom = 1;
};

// `last` is what the previous copy showed: it keeps the two apart when they look the same.
void find_ships(const pc::ScreenView& screen, ArenaPixels& arena, ShipPicture* const (&icons)[2],
                const ShipPlaces& last, ShipPlaces& out);

}  // namespace sight
