#include "host/host_main.h"
#include "zrvintro.h"

int main(int argc, char** argv) { return host::host_main(argc, argv, "zrvintro", zrvintro_main); }
