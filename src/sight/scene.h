// Provisional: what sight says it sees, until the sight library lands here.
#pragma once

#include "pc/host_link.h"

namespace sight {

enum class Showing { other, text, title, match };

struct ShipSeen {
    bool seen;
    float x, y;      // arena pixels
    double heading;  // radians, 0 right, counterclockwise on screen, from the panel icon
    bool heading_known;
};
struct BarsSeen {
    float strength, fuel, charge;  // fractions 0..1
};
struct Spot {
    float x, y;
};
struct Scene {
    Showing showing;
    int wins[2];
    ShipSeen ships[2];
    BarsSeen bars[2];
    int shell_count;
    Spot shells[2];
    int blast_count;
    Spot blasts[4];
    bool explosion;
    double zoom;
};

class Sight {
public:
    const Scene& see(const pc::ScreenView& screen);

private:
    Scene scene_{};
};

}  // namespace sight
