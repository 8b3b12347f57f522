/*
 * Turns controller events into key holds in a shared key feed. A controller gets a slot, and a
 * player if one is free, when it connects. button and stick record its state and, when that has
 * changed, call update, which works out the keys it should hold and tells the feed the difference.
 * Each slot holds keys under a number of its own. Start is also timed while it is down, for
 * pause_due and take_pause.
 */
#include "host/pad_keys.h"

#include <algorithm>

namespace host {

namespace {

unsigned bit(PadButton b) { return 1u << static_cast<unsigned>(b); }

void add(std::vector<SetOneKey>& keys, SetOneKey key) {
    if (key.make != 0 && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

}  // namespace

bool PadKeyMap::presses_anything() const {
    if (start.make || back.make) return true;
    for (const PadPlayerKeys& p : players)
        for (SetOneKey k : {p.turn_left, p.turn_right, p.fire, p.charge, p.turbo})
            if (k.make) return true;
    return false;
}

int stick_turn(int turn, double x) {
    // A stick already turned is judged by the smaller threshold: at 0.4 a turn of 1 stays 1, while
    // a resting stick stays 0. Thrown from 1 to -0.6 it gives -1 at once, with no 0 between.
    if (turn < 0 && x < -stick_release) return -1;
    if (turn > 0 && x > stick_release) return 1;
    if (x <= -stick_press) return -1;
    if (x >= stick_press) return 1;
    return 0;
}

PadKeys::PadKeys(KeyFeed& feed, const PadKeyMap& keys, int first_player)
    : feed_(feed), keys_(keys), player_order_{first_player == 1 ? 1 : 0, first_player == 1 ? 0 : 1} {}

int PadKeys::slot_of(int pad) const {
    for (std::size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i] && pads_[i]->id == pad) return static_cast<int>(i);
    return -1;
}

void PadKeys::connected(int pad) {
    if (slot_of(pad) >= 0) return;
    const auto free = std::find_if(pads_.begin(), pads_.end(), [](const auto& p) { return !p; });
    if (free == pads_.end()) return;
    Pad p;
    p.id = pad;
    // Takes the first player in order that no connected controller has, so a player freed by a
    // removal goes to the next controller connected. This is the only place it is chosen: one left
    // with -1 keeps it until reconnected.
    for (int player : player_order_)
        if (std::none_of(pads_.begin(), pads_.end(), [&](const auto& q) { return q && q->player == player; })) {
            p.player = player;
            break;
        }
    *free = p;
}

void PadKeys::disconnected(int pad) {
    const int slot = slot_of(pad);
    if (slot < 0) return;
    // Has to come before the reset, which discards the list of held keys the feed must be told
    // about.
    for (SetOneKey key : pads_[static_cast<std::size_t>(slot)]->holding) feed_.let_go(key, slot + 1);
    pads_[static_cast<std::size_t>(slot)].reset();
}

int PadKeys::player_of(int pad) const {
    const int slot = slot_of(pad);
    return slot < 0 ? -1 : pads_[static_cast<std::size_t>(slot)]->player;
}

void PadKeys::button(int pad, PadButton button, bool pressed, Clock::time_point now) {
    const int slot = slot_of(pad);
    if (slot < 0) return;
    Pad* p = &*pads_[static_cast<std::size_t>(slot)];
    // Without this, a host reporting at every poll would restart Start's timer each time and the
    // pause would not come due.
    if (((p->buttons & bit(button)) != 0) == pressed) return;
    p->buttons = pressed ? p->buttons | bit(button) : p->buttons & ~bit(button);
    if (button == PadButton::start) {
        p->start_since = pressed ? std::optional(now) : std::nullopt;
        p->pause_told = false;
    }
    update(static_cast<std::size_t>(slot));
}

void PadKeys::stick(int pad, double x) {
    const int slot = slot_of(pad);
    if (slot < 0) return;
    Pad& p = *pads_[static_cast<std::size_t>(slot)];
    const int turn = stick_turn(p.turn, x);
    if (turn == p.turn) return;
    p.turn = turn;
    update(static_cast<std::size_t>(slot));
}

bool PadKeys::take_pause(Clock::time_point now) {
    if (!keys_.start.make) return false;
    for (auto& p : pads_)
        if (p && p->start_since && !p->pause_told && now - *p->start_since >= pause_hold) {
            // One controller is answered per call; another that is also due is left for the next
            // call.
            p->pause_told = true;
            return true;
        }
    return false;
}

std::optional<PadKeys::Clock::time_point> PadKeys::pause_due() const {
    // The earliest over all controllers: Start pressed at 10.0 s and 10.4 s gives 11.0 s and, once
    // that one is told, 11.4 s.
    std::optional<Clock::time_point> due;
    if (!keys_.start.make) return due;
    for (const auto& p : pads_)
        if (p && p->start_since && !p->pause_told && (!due || *p->start_since + pause_hold < *due))
            due = *p->start_since + pause_hold;
    return due;
}

// What the controller holds now, against what it held: the feed is told only of the changes, so
// two controls on one key (the D-pad and the stick, B and the shoulder) hold it once.
void PadKeys::update(std::size_t slot) {
    Pad& p = *pads_[slot];
    const int holder = static_cast<int>(slot) + 1;
    auto on = [&](PadButton b) { return (p.buttons & bit(b)) != 0; };
    std::vector<SetOneKey> now;
    if (on(PadButton::start)) add(now, keys_.start);
    if (on(PadButton::back)) add(now, keys_.back);
    if (p.player >= 0) {
        const PadPlayerKeys& k = keys_.players[static_cast<std::size_t>(p.player)];
        if (on(PadButton::dpad_left) || p.turn < 0) add(now, k.turn_left);
        if (on(PadButton::dpad_right) || p.turn > 0) add(now, k.turn_right);
        if (on(PadButton::south)) add(now, k.fire);
        if (on(PadButton::west)) add(now, k.charge);
        if (on(PadButton::east) || on(PadButton::right_shoulder)) add(now, k.turbo);
    }
    // Old keys are let go before new ones are held, so a stick thrown from left to right releases
    // left first.
    for (SetOneKey key : p.holding)
        if (std::find(now.begin(), now.end(), key) == now.end()) feed_.let_go(key, holder);
    for (SetOneKey key : now)
        if (std::find(p.holding.begin(), p.holding.end(), key) == p.holding.end()) feed_.hold(key, holder);
    p.holding = std::move(now);
}

}  // namespace host
