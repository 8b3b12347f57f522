#include "computer/scripted.h"

namespace computer {

namespace {

constexpr double turner_charge = 3.0;

Hands turner(int seat, const MatchModel& model, const Hands& last) {
    Hands hands;
    const ShipModel& me = model.ship(seat);
    const ShipModel& them = model.ship(1 - seat);
    const double off = wrapped(heading_of(them.at - me.at) - me.heading);
    hands.left = off > turn_step / 2;
    hands.right = off < -turn_step / 2;
    const ShellModel& shell = model.shell(seat);
    if (shell.flying) {
        hands.fire = !last.fire && (shell.at - them.at).reach() < blast_reach;
        return hands;
    }
    // It charges on and fires once aimed with enough; the bar shows the charge within a screen
    // of the tap, so an empty bar after that is a shell gone.
    if (me.charge < 0.05 && !last.charge) hands.charge = true;
    if (me.charge >= turner_charge && std::fabs(off) <= turn_step && !last.fire) hands.fire = true;
    return hands;
}

// A newcomer's whims, each a chance a copy: a new way to turn now and then (back toward the other
// ship when the view has grown wide), a tap on the turbo
// once in a few seconds, charging started soon after a shot, and fire pressed at a charge of its
// fancy, drawn for each shot, whether or not the last shell still flies.
constexpr int shortest_whim = 10, longest_whim = 70;  // copies
constexpr double turbo_chance = 1.0 / 150, charge_chance = 1.0 / 30;
constexpr int least_fancy = 10, most_fancy = 40;  // tenths of the charge
constexpr double small_view = 0.25;               // the view's scale, the ships some 500 units apart

Hands random_player(int seat, const MatchModel& model, const Hands& last, Dice& dice, Whim& whim) {
    if (whim.copies_left-- <= 0) {
        whim.turn = dice.upto(2) - 1;
        whim.copies_left = shortest_whim + dice.upto(longest_whim - shortest_whim);
        // The other ship grown small, it turns back to look for it.
        if (model.zoom() < small_view) {
            const ShipModel& me = model.ship(seat);
            whim.turn = wrapped(heading_of(model.ship(1 - seat).at - me.at) - me.heading) > 0 ? 1 : -1;
        }
    }
    if (whim.fancy == 0) whim.fancy = least_fancy + dice.upto(most_fancy - least_fancy);
    Hands hands;
    hands.left = whim.turn > 0;
    hands.right = whim.turn < 0;
    hands.turbo = !last.turbo && dice.chance(turbo_chance);
    const double charge = model.ship(seat).charge;
    if (!last.charge && charge < 0.05) hands.charge = dice.chance(charge_chance);
    if (!last.fire && charge * 10 >= whim.fancy) hands.fire = true, whim.fancy = 0;
    return hands;
}

// It hammers at the keys, left most: after a copy with every key up, by a chance of one in two
// one key is struck, down for one copy and up again, left five times as often as each of right,
// charge and fire; fire only once the charge bar shows a shell worth the name, and always
// before the shell grows too slow to get away from the ship.
constexpr double strike_chance = 1.0 / 2;
constexpr double worth_firing = 3.0, fires_at_the_latest = 6.0;

Hands masher(int seat, const MatchModel& model, const Hands& last, Dice& dice) {
    Hands hands;
    if (last != Hands{}) return hands;
    if (model.ship(seat).charge >= fires_at_the_latest) return hands.fire = true, hands;
    if (!dice.chance(strike_chance)) return hands;
    bool* keys[] = {&hands.left, &hands.left, &hands.left, &hands.left, &hands.left,
                    &hands.right, &hands.charge, &hands.fire};
    *keys[dice.upto(7)] = true;
    if (model.ship(seat).charge < worth_firing) hands.fire = false;
    return hands;
}

}  // namespace

Hands scripted_hands(Level level, int seat, const MatchModel& model, const Hands& last, Dice& dice, Whim& whim) {
    Hands hands;
    switch (level) {
        case Level::circle: hands.left = true; break;
        case Level::charger:
            // Charging starts with a tap and stops only when the shell leaves at the limit.
            hands.charge = !last.charge && model.ship(seat).charge < 0.05;
            break;
        case Level::turner: hands = turner(seat, model, last); break;
        case Level::random: hands = random_player(seat, model, last, dice, whim); break;
        case Level::masher: hands = masher(seat, model, last, dice); break;
        default: break;
    }
    return hands;
}

}  // namespace computer
