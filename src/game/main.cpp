// The zorvane executable: the host's options and machine around the game's own main.
#include "host/host_main.h"
#include "title.h"

int zorvane_entry() { return zorvane_main(); }

int main(int argc, char** argv) { return host::host_main(argc, argv, "zorvane", zorvane_entry); }
