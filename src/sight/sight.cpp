// Provisional: sees nothing until the sight library lands here.
#include "sight/scene.h"

namespace sight {

const Scene& Sight::see(const pc::ScreenView&) { return scene_; }

}  // namespace sight
