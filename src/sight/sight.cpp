#include "sight/scene.h"

namespace sight {

const Scene& Sight::see(const pc::ScreenView& screen) {
    scene_ = Scene{};
    scene_.showing = screen.mode == 3 ? Showing::text : Showing::other;
    return scene_;
}

}  // namespace sight
