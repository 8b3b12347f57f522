#include "host/host_main.h"
#include "setup/zrvsetup.h"

int main(int argc, char** argv) { return host::host_main(argc, argv, "zrvsetup", zrvsetup::zrvsetup_main); }
