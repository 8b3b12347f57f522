#include "host/host_main.h"
#include "zrvsetup.h"

int main(int argc, char** argv) { return host::host_main(argc, argv, "zrvsetup", zrvsetup_main); }
