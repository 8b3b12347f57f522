// The title screen and the game's outermost loop.
#pragma once

namespace zorvane {

int openingscreen();  // 1 when title.raw was opened (and read into scr), 0 when not
int zorvane_main();   // the game from start to end

}  // namespace zorvane
