// The zorvane executable: the host's options and machine around the game's own main, with the
// keys game controllers press.
#include "game/controller_keys.h"
#include "game/title.h"
#include "host/host_main.h"

int main(int argc, char** argv) {
    return host::host_main(argc, argv, {"zorvane", "Zorvane", zorvane::zorvane_main, zorvane::controller_keys});
}
