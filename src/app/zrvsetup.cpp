// The zrvsetup executable. Game controllers press nothing here: the program learns the keys of
// the keyboard.
#include "app/host_main.h"
#include "app/programs.h"

int main(int argc, char** argv) { return app::host_main(argc, argv, app::zrvsetup_program); }
