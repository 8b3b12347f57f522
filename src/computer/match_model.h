// What a player keeps in mind of a match from one screen to the next: where both ships are and
// where they are going, each player's shell (seen to leave its ship when that player's charge
// bar empties, then followed on the screen or reckoned where the screen no longer shows it),
// and whose blast each blast is. Only screens seen through sight come in.
//
// There is nothing fixed on the screen to measure against: the view follows the ships. So the
// model reckons its own frame: player 1's ship moves on by its heading and speed, which the
// panel shows, and everything else is placed from it by what the arena shows between them.
#pragma once

#include <array>

#include "computer/plane.h"
#include "sight/scene.h"

namespace computer {

struct ShipModel {
    bool seen = false;
    Vec at;               // in the model's frame
    double heading = 0;   // radians
    double turn = 0;      // radians a copy, as it has been turning lately
    double strength = 2;  // 0..2, as the panel shows it
    double fuel = 5000;
    double charge = 0;
    bool turbo = false;   // from the fuel bar: it falls while the turbo burns
    double speed() const { return std::max(strength, 0.0) * (turbo ? 2.0 : 1.0); }
    Vec velocity() const { return along(heading, speed()); }
    // Where it is `n` copies on if it keeps its speed and its turning.
    Vec ahead(double n) const;
};

struct ShellModel {
    bool flying = false;
    Vec at;           // in the model's frame
    Vec velocity;     // a copy
    double size = 0;
    int age = 0;      // copies since it left its ship
    int unseen = 0;   // copies since it was last seen
    Vec ahead(double n) const { return at + velocity * n; }
};

struct BlastModel {
    Vec at;
    int owner;  // 0, 1, or -1 when no shell was near it
};

class MatchModel {
public:
    // One screen. Anything but a match ends the model's match; the next match starts it afresh.
    void see(const sight::Scene& scene);
    // A player knows its own turbo better than its fuel bar tells it: the frame moves by it.
    void tell_turbo(int seat, bool on) { turbo_told_[seat] = on ? 1 : 0; }

    bool in_match() const { return in_match_; }
    int copies() const { return copies_; }  // screens of this match seen so far
    double zoom() const { return zoom_; }
    const ShipModel& ship(int seat) const { return ships_[seat]; }
    const ShellModel& shell(int seat) const { return shells_[seat]; }
    // This screen's blasts.
    int blast_count() const { return blast_count_; }
    const BlastModel& blast(int i) const { return blasts_[i]; }

private:
    bool in_match_ = false;
    int copies_ = 0;
    double zoom_ = 1;
    Vec origin_pixels_;  // where ship 1 is on the arena
    std::array<ShipModel, 2> ships_{};
    std::array<ShellModel, 2> shells_{};
    std::array<std::array<double, 8>, 2> fuel_seen_{};  // the last eight fuel readings, a ring
    std::array<double, 2> last_charge_{};
    std::array<Vec, 2> last_at_{};
    std::array<std::array<double, 3>, 2> turns_{};  // the last three heading changes
    std::array<int, 2> turbo_told_{-1, -1};
    std::array<BlastModel, 4> blasts_{};
    int blast_count_ = 0;
    bool swapped_ = false;  // the screen's reading names the ships the other way round
    bool apart_seen_ = false;
    Vec last_line_;         // arena pixels from ship 1 to ship 2, the last time they were apart
    int since_apart_ = 0;   // copies since
    Vec seen_drift_, expected_drift_;  // how the line has moved lately, and how the ships' flight moves it
    int drift_copies_ = 0;

    sight::Scene named(const sight::Scene& scene);

    void start(const sight::Scene& scene);
    Vec placed(float x, float y) const;  // arena pixels into the frame
    Vec on_arena(Vec at) const;          // and back
    void follow_ship(int seat, const sight::Scene& scene);
    void follow_shells(const sight::Scene& scene);
    void take_blasts(const sight::Scene& scene);
};

}  // namespace computer
