// What a person sees on one copy of the screen: the title or a match, the ships, their bars,
// the shells and blasts in flight, and the view's scale. Read from the screen alone (video
// memory and palette, what every host is handed), never from the machine or the programs.
#pragma once

#include "pc/host_link.h"
#include "sight/arena.h"
#include "sight/icon.h"
#include "sight/ships.h"

namespace sight {

enum class Showing { other, text, title, match };

struct ShipSeen {
    bool seen = false;      // in the arena on this copy
    float x = 0, y = 0;     // its centre in arena pixels (0..199), as drawn
    double heading = 0;     // radians, 0 = right, growing counterclockwise on screen, read from its panel icon
    bool heading_known = false;
};

struct BarsSeen { float strength = 0, fuel = 0, charge = 0; };  // fractions 0..1 as the bars show them

struct Spot { float x = 0, y = 0; };  // arena pixels

struct Scene {
    Showing showing = Showing::other;
    int wins[2] = {-1, -1};          // the title's counters; -1 where not read
    ShipSeen ships[2];               // [0] player 1, [1] player 2
    BarsSeen bars[2];
    int shell_count = 0; Spot shells[2];   // flying shells (whose is not shown on screen)
    int blast_count = 0; Spot blasts[4];   // blasts drawn on this copy (a burst, or an explosion's)
    bool explosion = false;          // a ship is exploding
    double zoom = 1;                 // screen pixels per world unit, as the view shows it
};

// What a person sees. Sight may remember earlier copies (to keep the two ships apart when their
// pictures look alike, for instance): one Sight per watcher.
class Sight {
public:
    const Scene& see(const pc::ScreenView& screen);

private:
    Scene scene_;
    Icons icons_;            // the panel's icons as last read, with their headings
    ShipPlaces last_;        // where the ships were on the previous copy of a match
    ArenaPixels arena_;
    bool exploding_ = false;  // the previous copy showed an explosion
    int last_blast_count_ = 0;
    Spot last_blasts_[4];
};

}  // namespace sight
