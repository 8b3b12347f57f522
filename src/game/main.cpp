// The entry of zorvane until the title screen arrives: matches one after another, until a match
// is ended with Esc.
#include "game.h"
#include "graph.h"
#include "host/host_main.h"
#include "pictures.h"
#include "ptrgraph.h"

int zorvane_entry() {
    int16_t score[2] = {0, 0};
    readsetup();
    ptrinitgraph();
    pal();
    do {
        play(score);
    } while (esc == 0);
    endgraph();
    return 0;
}

int main(int argc, char** argv) { return host::host_main(argc, argv, "zorvane", zorvane_entry); }
