// The zorvane executable: the host's options and machine around the game's own main.
#include "game/title.h"
#include "host/host_main.h"

int main(int argc, char** argv) { return host::host_main(argc, argv, "zorvane", zorvane::zorvane_main); }
