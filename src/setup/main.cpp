// The zrvsetup executable. Game controllers press nothing here: the program learns the keys of
// the keyboard.
#include "host/host_main.h"
#include "setup/zrvsetup.h"

int main(int argc, char** argv) { return host::host_main(argc, argv, {"zrvsetup", "Zorvane keys", zrvsetup::zrvsetup_main}); }
