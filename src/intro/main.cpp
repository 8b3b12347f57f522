// The zrvintro executable. Start and Back on a game controller are Space and Esc, as in the game,
// so that a controller ends the intro where the first key pressed does.
#include "host/host_main.h"
#include "intro/zrvintro.h"

namespace {

constexpr host::PadLayout pads{.start = host::key_spelt("Space"), .back = host::key_spelt("Esc")};

}  // namespace

int main(int argc, char** argv) { return host::host_main(argc, argv, {"zrvintro", "Zorvane intro", zrvintro::zrvintro_main, pads}); }
