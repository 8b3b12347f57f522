#include "sight/scene.h"

#include <cmath>

#include "sight/layout.h"
#include "sight/panel.h"
#include "sight/screen_kind.h"
#include "sight/shots.h"

namespace sight {

const Scene& Sight::see(const pc::ScreenView& screen) {
    scene_ = Scene{};
    scene_.showing = showing(screen);
    if (scene_.showing == Showing::title) {
        scene_.wins[0] = read_count(screen, first_count_x, (second_count_x - first_count_x) / 8);
        scene_.wins[1] = read_count(screen, second_count_x, 5);
    }
    if (scene_.showing != Showing::match) {
        last_ = ShipPlaces{};
        exploding_ = false;
        last_blast_count_ = 0;
        return scene_;
    }

    icons_.read(screen);
    for (int p = 0; p < 2; ++p) {
        const ShipPicture& icon = *icons_.pictures()[p];
        ShipSeen& ship = scene_.ships[p];
        ship.heading_known = icon.step >= 0;
        if (ship.heading_known) ship.heading = icon.step * step_radians;
        scene_.bars[p] = read_bars(screen, p);
    }

    gather(screen, arena_);
    ShipPlaces places;
    find_ships(screen, arena_, icons_.pictures(), last_, places);
    for (int p = 0; p < 2; ++p) {
        scene_.ships[p].seen = places.seen[p];
        scene_.ships[p].x = places.x[p];
        scene_.ships[p].y = places.y[p];
    }
    scene_.zoom = places.zoom;
    last_ = places;

    // A burst is drawn under the ships, an explosion over them: its first blast covers the
    // middle of the ship it destroys, and the next ones pile up on the same picture.
    bool covered = false;
    for (int p = 0; p < 2; ++p) {
        if (!places.seen[p]) continue;
        const int x = static_cast<int>(std::lround(places.x[p])), y = static_cast<int>(std::lround(places.y[p]));
        if (x >= 0 && x < arena_side && y >= 0 && y < arena_side) covered |= blast_colour(at(screen, x, y));
    }

    scene_.shell_count = find_shells(arena_, scene_.zoom, scene_.shells, 2);
    scene_.blast_count = find_blasts(arena_, scene_.zoom, scene_.blasts, 4);
    // A burst shows for one copy only; blasts that stay from one copy to the next are an
    // explosion's (far out, where its first blast is a dot beside the ship, that is how it shows).
    bool stayed = false;
    for (int i = 0; i < scene_.blast_count; ++i)
        for (int j = 0; j < last_blast_count_; ++j)
            stayed |= std::fabs(scene_.blasts[i].x - last_blasts_[j].x) <= 2 && std::fabs(scene_.blasts[i].y - last_blasts_[j].y) <= 2;
    scene_.explosion = covered || stayed || (exploding_ && !arena_.blast.empty());
    exploding_ = scene_.explosion;
    last_blast_count_ = scene_.blast_count;
    for (int i = 0; i < scene_.blast_count; ++i) last_blasts_[i] = scene_.blasts[i];
    return scene_;
}

}  // namespace sight
