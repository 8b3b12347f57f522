// The zrvintro executable, with the keys game controllers press.
#include "host/host_main.h"
#include "intro/controller_keys.h"
#include "intro/zrvintro.h"

int main(int argc, char** argv) {
    return host::host_main(argc, argv, {"zrvintro", "Zorvane intro", zrvintro::zrvintro_main, zrvintro::controller_keys});
}
