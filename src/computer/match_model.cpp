#include "computer/match_model.h"

#include <utility>

namespace computer {

namespace {

constexpr double full_strength = 1.99, full_fuel = 5000.0;
constexpr double ships_apart_pixels = 12;  // closer, the readings of where each is overlap
constexpr double decisively = 3;            // the other naming fits that many times better
constexpr double least_drift_pixels = 6;    // the ships' flight has moved the line this much
constexpr int least_drift_copies = 70, most_drift_copies = 3000;  // over at least a second, and not too long ago

}  // namespace

Vec ShipModel::ahead(double n) const {
    const double v = speed();
    if (std::fabs(turn) < 1e-4) return at + velocity() * n;
    const double end = heading + turn * n;
    return at + Vec{std::sin(end) - std::sin(heading), std::cos(end) - std::cos(heading)} * (v / turn);
}

Vec MatchModel::placed(float x, float y) const {
    return ships_[0].at + (Vec{x, y} - origin_pixels_) * (1.0 / zoom_);
}

Vec MatchModel::on_arena(Vec at) const { return origin_pixels_ + (at - ships_[0].at) * zoom_; }

void MatchModel::start(const sight::Scene& scene) {
    in_match_ = true;
    copies_ = 0;
    for (int seat = 0; seat < 2; ++seat) {
        ships_[seat] = ShipModel{};
        shells_[seat] = ShellModel{};
        fuel_seen_[seat].fill(scene.bars[seat].fuel * full_fuel);
        last_charge_[seat] = 0;
        turns_[seat].fill(0);
        ships_[seat].heading = scene.ships[seat].heading;
    }
    origin_pixels_ = {scene.ships[0].x, scene.ships[0].y};
}

// Ships that look alike are told apart on the screen by where they were; where they come close,
// a reading may name them the other way round, and far out, where they are dots, nothing on the
// screen sets that right. The places are the screen's, the names the model's own. From one
// reading with the ships apart to the next, the line from ship 1 to ship 2 moves as the two ships
// fly (their headings and speeds are the panel's, whatever the arena's names): a reading that
// fits the other naming far better is taken the other way round, and so is a naming under which
// the line has drifted, for a second or more, against the way the ships fly. A pass of one ship
// by the other, out of sight under it, stays a pass.
sight::Scene MatchModel::named(const sight::Scene& scene) {
    sight::Scene out = scene;
    auto swap_places = [&] {
        std::swap(out.ships[0].x, out.ships[1].x);
        std::swap(out.ships[0].y, out.ships[1].y);
    };
    auto flip = [&] {
        swapped_ = !swapped_;
        swap_places();
        seen_drift_ = expected_drift_ = {};
        drift_copies_ = 0;
    };
    if (swapped_) swap_places();
    ++since_apart_;
    if (!out.ships[0].seen || !out.ships[1].seen) return out;
    auto line_of = [&] { return Vec{out.ships[1].x - out.ships[0].x, out.ships[1].y - out.ships[0].y}; };
    if (line_of().length() <= ships_apart_pixels) return out;
    if (apart_seen_) {
        const double zoom = scene.zoom > 0 ? scene.zoom : 1.0;
        const Vec change = (ships_[1].velocity() - ships_[0].velocity()) * (zoom * since_apart_);
        const Vec expected = last_line_ + change;
        const Vec line = line_of();
        if ((line + expected).length() * decisively < (line - expected).length()) {
            flip();
        } else {
            seen_drift_ = seen_drift_ + (line - last_line_);
            expected_drift_ = expected_drift_ + change;
            ++drift_copies_;
            if (drift_copies_ >= least_drift_copies && expected_drift_.length() >= least_drift_pixels) {
                const double along = seen_drift_.x * expected_drift_.x + seen_drift_.y * expected_drift_.y;
                const double expected2 = expected_drift_.x * expected_drift_.x + expected_drift_.y * expected_drift_.y;
                if (along < -0.5 * expected2) flip();
                seen_drift_ = expected_drift_ = {};
                drift_copies_ = 0;
            } else if (drift_copies_ >= most_drift_copies) {
                seen_drift_ = expected_drift_ = {};
                drift_copies_ = 0;
            }
        }
    }
    apart_seen_ = true;
    since_apart_ = 0;
    last_line_ = line_of();
    return out;
}

void MatchModel::see(const sight::Scene& seen) {
    blast_count_ = 0;
    if (seen.showing != sight::Showing::match) {
        in_match_ = false;
        swapped_ = apart_seen_ = false;
        seen_drift_ = expected_drift_ = {};
        drift_copies_ = 0;
        return;
    }
    const sight::Scene scene = named(seen);
    if (!in_match_) start(scene);
    ++copies_;
    zoom_ = scene.zoom > 0 ? scene.zoom : 1.0;
    last_at_ = {ships_[0].at, ships_[1].at};

    // Player 1's ship moves on as it flew; the rest is placed from it.
    ShipModel& first = ships_[0];
    const double heading = scene.ships[0].heading_known ? scene.ships[0].heading : first.heading + first.turn;
    if (copies_ > 1) first.at = first.at + along(heading, first.speed());
    if (scene.ships[0].seen) origin_pixels_ = {scene.ships[0].x, scene.ships[0].y};
    for (int seat = 0; seat < 2; ++seat) follow_ship(seat, scene);

    follow_shells(scene);
}

void MatchModel::follow_ship(int seat, const sight::Scene& scene) {
    ShipModel& ship = ships_[seat];
    const sight::ShipSeen& seen = scene.ships[seat];
    ship.seen = seen.seen;
    if (seat == 1) ship.at = seen.seen ? placed(seen.x, seen.y) : ship.ahead(1);
    const double heading = seen.heading_known ? seen.heading : ship.heading + ship.turn;
    if (copies_ > 1) {
        auto& turns = turns_[seat];
        turns = {turns[1], turns[2], wrapped(heading - ship.heading)};
        ship.turn = (turns[0] + turns[1] + turns[2]) / 3.0;
    }
    ship.heading = heading;

    ship.strength = scene.bars[seat].strength * full_strength;
    ship.fuel = scene.bars[seat].fuel * full_fuel;
    ship.charge = scene.bars[seat].charge * most_charge;
    auto& fuel = fuel_seen_[seat];
    const double oldest = fuel[static_cast<std::size_t>(copies_ % 8)];
    fuel[static_cast<std::size_t>(copies_ % 8)] = ship.fuel;
    ship.turbo = turbo_told_[seat] >= 0 ? turbo_told_[seat] == 1 && ship.fuel > 0 : ship.fuel < oldest - 1.0;
}

void MatchModel::follow_shells(const sight::Scene& scene) {
    std::array<bool, 2> ended{};  // burst by its lifetime on this screen
    for (int seat = 0; seat < 2; ++seat) {
        ShellModel& shell = shells_[seat];
        const ShipModel& ship = ships_[seat];
        const double before = last_charge_[seat];
        last_charge_[seat] = ship.charge;
        if (copies_ > 1 && before > 0.5 && ship.charge < 0.2) {
            // The charge bar emptied: the shell left the ship. At the limit it went by itself in
            // this frame, from where the ship is now; by the fire key after the last screen,
            // from where the ship was then. Either way it has flown one step.
            const bool at_limit = before >= most_charge - 0.15;
            shell = ShellModel{};
            shell.flying = true;
            shell.size = at_limit ? most_charge : std::max(0.55, before - 0.05);
            shell.velocity = along(ship.heading, 8.0 - shell.size);
            shell.at = (at_limit ? ship.at : last_at_[seat]) + shell.velocity;
            shell.age = 1;
            continue;
        }
        if (!shell.flying) continue;
        shell.at = shell.at + shell.velocity;
        if (++shell.age >= shell_life) {
            shell.flying = false;
            ended[seat] = true;
        }
    }

    // Blasts: each is the shell that was nearest to it, where it last flew.
    for (int i = 0; i < scene.blast_count && i < 4; ++i) {
        const Vec at = placed(scene.blasts[i].x, scene.blasts[i].y);
        int owner = -1;
        double best = 1e18;
        for (int seat = 0; seat < 2; ++seat) {
            const ShellModel& shell = shells_[seat];
            if (!shell.flying && !ended[seat]) continue;
            const double tolerance = 14.0 + 0.12 * shell.age + 2.0 / zoom_;
            for (const Vec where : {shell.at, shell.at - shell.velocity}) {
                const double d = (where - at).length();
                if (d < tolerance && d < best) best = d, owner = seat;
            }
        }
        if (owner >= 0) shells_[owner].flying = false;
        blasts_[static_cast<std::size_t>(blast_count_++)] = {at, owner};
    }

    // The shells on the screen set right where the reckoning has drifted.
    std::array<bool, 2> taken{};
    for (int seat = 0; seat < 2; ++seat) {
        ShellModel& shell = shells_[seat];
        if (!shell.flying) continue;
        const Vec expected = on_arena(shell.at);
        const double tolerance = std::max(3.0, (12.0 + 0.15 * shell.age) * zoom_);
        int nearest = -1;
        double best = tolerance;
        for (int i = 0; i < scene.shell_count && i < 2; ++i) {
            if (taken[static_cast<std::size_t>(i)]) continue;
            const double d = (Vec{scene.shells[i].x, scene.shells[i].y} - expected).length();
            if (d < best) best = d, nearest = i;
        }
        if (nearest >= 0) {
            taken[static_cast<std::size_t>(nearest)] = true;
            const Vec seen = placed(scene.shells[nearest].x, scene.shells[nearest].y);
            if ((seen - shell.at).reach() > 1.5 / zoom_) shell.at = seen;
            shell.unseen = 0;
            continue;
        }
        // Off the arena, or under a ship (ships are drawn last), a shell is not seen; it flies on
        // where it is reckoned until a blast or its lifetime ends it.
        ++shell.unseen;
    }
}

}  // namespace computer
