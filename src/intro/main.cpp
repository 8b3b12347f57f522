#include "host/host_main.h"
#include "intro/zrvintro.h"

int main(int argc, char** argv) { return host::host_main(argc, argv, "zrvintro", zrvintro::zrvintro_main); }
