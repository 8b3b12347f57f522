// What kind of screen a copy shows, and the title's win counters.
#pragma once

#include "pc/host_link.h"
#include "sight/scene.h"

namespace sight {

Showing showing(const pc::ScreenView& screen);

// The counter written from column x on the title's count row: -1 when no digit is there.
// `cells` bounds how many digits are read.
int read_count(const pc::ScreenView& screen, int x, int cells);

}  // namespace sight
