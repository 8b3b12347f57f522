// The zorvane executable: the host's options and machine around the game's own main, with the
// keys game controllers press.
#include "app/host_main.h"
#include "app/programs.h"

int main(int argc, char** argv) { return app::host_main(argc, argv, app::zorvane_program); }
