// What the game's picture carries over it in the hosts that show one: its labels.
#pragma once

#include <memory>

#include "host/overlay.h"

namespace app {

std::unique_ptr<host::Overlay> game_labels();

}  // namespace app
