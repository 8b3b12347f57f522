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

}  // namespace

Hands scripted_hands(Level level, int seat, const MatchModel& model, const Hands& last) {
    Hands hands;
    switch (level) {
        case Level::circle: hands.left = true; break;
        case Level::charger:
            // Charging starts with a tap and stops only when the shell leaves at the limit.
            hands.charge = !last.charge && model.ship(seat).charge < 0.05;
            break;
        case Level::turner: hands = turner(seat, model, last); break;
        default: break;
    }
    return hands;
}

}  // namespace computer
