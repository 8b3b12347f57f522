#include "app/overlays.h"

#include "labels/labels.h"

namespace app {

std::unique_ptr<host::Overlay> game_labels() { return std::make_unique<labels::Labels>(); }

}  // namespace app
