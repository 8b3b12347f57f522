/*
 * Checks the size of cube.raw and prints at most one message, on what the player will see of it.
 */
#include "intro/notes.h"

#include <string>

#include "datafiles/datafiles.h"

namespace zrvintro {

namespace {
constexpr int five_pictures = 5 * 50 * 50;  // all the intro shows
constexpr int six_pictures = 6 * 50 * 50;   // all it reads
}  // namespace

void note_cube() {
    const datafiles::Look look = datafiles::look_at("cube.raw");
    if (look.found != datafiles::Found::file) {
        datafiles::tell("zrvintro", datafiles::trouble("cube.raw", look, five_pictures) +
                                        ": the cube turns with empty faces");
        return;
    }
    // 15000 bytes serve every read, so this size is accepted before the file is measured against
    // the 12500 shown.
    if (look.size == six_pictures) return;
    const std::string trouble = datafiles::trouble("cube.raw", look, five_pictures);
    if (trouble.empty()) return;
    // 12000 bytes would get the first ending, 13000 the second.
    datafiles::tell("zrvintro", trouble + " (five 50x50 pictures)" +
                                    (look.size < five_pictures ? ": the pictures past its end are incomplete"
                                                               : ": the rest is not shown"));
}

}  // namespace zrvintro
