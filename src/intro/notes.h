// What the intro tells the player about its picture file, on standard error; nothing here
// changes what the intro does with it.
#pragma once

namespace zrvintro {

void note_cube();

}  // namespace zrvintro
