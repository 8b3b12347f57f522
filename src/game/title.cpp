/*
 * Each round of the loop clears scr, loads the title picture, shows it with both scores and waits
 * for a key. Space plays a match, X leaves, and another key just redraws the title. A picture that
 * cannot be opened ends the run with 1.
 */
#include "game/title.h"

#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "game/notes.h"
#include "game/pictures.h"
#include "graph/graph.h"
#include "graph/ptrgraph.h"
#include "pc/pc.h"

namespace zorvane {

namespace {

// Formatted output to standard output, which is the console and unbuffered.
void print_count(int16_t count) {
    // The longest count, -32768, takes six characters and the terminator.
    char text[8];
    const int n = std::snprintf(text, sizeof text, "%d", count);
    pc::dos_write(pc::dos_stdout, text, static_cast<uint16_t>(n));
}

}  // namespace

int openingscreen() {
    const int16_t file = pc::dos_open("title.raw", pc::access_read_only);
    if (file < 0) return 0;
    // Whatever the file does not supply stays 0: main cleared scr.
    pc::dos_read(file, scr, sizeof scr);
    pc::dos_close(file);
    return 1;
}

int zorvane_main() {
    readsetup();
    note_bindings();
    ptrinitgraph();
    int16_t score[2] = {0, 0};
    bool title_size_told = false;
    for (;;) {
        std::memset(scr, 0, sizeof scr);
        ttlpal();
        if (!openingscreen()) {
            endgraph();
            note_title_failed();
            return 1;
        }
        note_title_size(title_size_told);
        ptrshow();
        pc::bios_set_cursor(15, 27);  // column 28, row 16 counted from 1
        print_count(score[0]);
        pc::bios_set_cursor(15, 30);
        print_count(score[1]);
        pc::delay(1000);
        const auto c = static_cast<signed char>(pc::dos_getch());
        // The mode set must come before pal, which loads only some entries and leaves others, such
        // as 175, at the mode's own colours.
        endgraph();
        ptrinitgraph();
        pal();
        if (c == ' ') play(score);
        if (c == 'X' || c == 'x') break;
    }
    endgraph();
    return 0;
}

}  // namespace zorvane
