#include "game/title.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/game.h"
#include "game/pictures.h"
#include "graph/graph.h"
#include "graph/ptrgraph.h"
#include "pc/pc.h"

namespace zorvane {

namespace {

// Formatted output to standard output, which is the console and unbuffered.
void print_count(int16_t count) {
    char text[8];
    const int n = std::snprintf(text, sizeof text, "%d", count);
    pc::dos_write(pc::dos_stdout, text, static_cast<uint16_t>(n));
}

// What the description leaves unsaid, said on standard error so a player is not left with a
// window that flashed and vanished, or with ships that do not move and no word why.
void tell(const std::string& line) {
    const std::string text = "zorvane: " + line + "\n";
    pc::dos_write(pc::dos_stderr, text.data(), static_cast<uint16_t>(text.size()));
}

std::string current_folder() {
    char folder[4096];
    return pc::dos_getcwd(folder, sizeof folder) ? folder : "the current folder";
}

bool bindings_present() {
    const int16_t file = pc::dos_open("zorvane.kbd", pc::access_read_only);
    if (file < 0) return false;
    pc::dos_close(file);
    return true;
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
    if (!bindings_present())
        tell("zorvane.kbd is missing in " + current_folder() +
             ": no key will steer a ship until zrvsetup has written it");
    ptrinitgraph();
    int16_t score[2] = {0, 0};
    for (;;) {
        std::memset(scr, 0, sizeof scr);
        ttlpal();
        if (!openingscreen()) {
            endgraph();
            tell("title.raw is missing in " + current_folder());
            return 1;
        }
        ptrshow();
        pc::bios_set_cursor(15, 27);  // column 28, row 16 counted from 1
        print_count(score[0]);
        pc::bios_set_cursor(15, 30);
        print_count(score[1]);
        pc::delay(1000);
        const auto c = static_cast<signed char>(pc::dos_getch());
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
