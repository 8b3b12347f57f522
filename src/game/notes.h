// What the game tells the player about its data files, on standard error; nothing here changes
// what the game does with them.
#pragma once

namespace zorvane {

void note_bindings();      // after readsetup: the bindings file missing, a folder, too short or too
                           // long, and codes in it that no key has
// The title picture of the wrong size, said the first time only: `told` starts false each run.
void note_title_size(bool& told);
void note_title_failed();  // the title picture could not be opened: missing, or a folder

}  // namespace zorvane
