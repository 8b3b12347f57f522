/*
 * Pairs the two players' messages round by round and hands out their keys in one order for both
 * machines. A player calls opening once, then for each round begin, take for what arrives, and
 * deliver when ready says so; a spectator uses watch and take_seat in place of begin and take.
 * Messages wait in two queues in round order, while a short list of this machine's own checks
 * serves to compare where each sender was. deliver reads the front of both queues without looking,
 * so it must not be called before ready is true.
 */
#include "net/rounds.h"

#include <algorithm>

namespace net {

namespace {

std::string where(const Check& c) {
    return "copy " + std::to_string(c.copies) + " (step " + std::to_string(c.step) + ")";
}

// `own` is null where this machine holds no check of that round.
std::string places_differ(const Check* own, const Check& theirs) {
    return "the two machines no longer agree: at the same round this one was at " +
           (own ? where(*own) : std::string("no copy")) + ", the other at " + where(theirs);
}

std::string screens_differ(const Check& at) { return "the two machines no longer agree: their screens differ at " + where(at); }

}  // namespace

Rounds::Rounds(unsigned delay, int own_seat) : delay_(delay), own_seat_(own_seat) {}

Rounds Rounds::spectator(unsigned delay) {
    // Seat 0 makes deliver put `mine_` first, which is where take_seat files player 1's messages.
    Rounds r(delay, 0);
    r.watching_ = true;
    return r;
}

void Rounds::watch(Check here) {
    here.round = ++round_;
    checks_.push_back(here);
    while (checks_.size() > delay_ + 1) checks_.pop_front();
}

std::vector<Round> Rounds::opening() {
    std::vector<Round> out;
    for (uint32_t r = 1; r <= delay_; ++r) {
        // Kept in `mine_` as well as sent, since deliver takes one message from each queue for
        // every round.
        mine_.push_back(Round{r, false, Check{}, {}});
        out.push_back(mine_.back());
    }
    return out;
}

Round Rounds::begin(Check here, std::vector<uint8_t>& keys, bool idle) {
    here.round = ++round_;
    // The latest `delay` + 1 checks are enough: with a delay of 3, the message delivered at round
    // 10 checks round 7, and rounds 7 to 10 are held.
    checks_.push_back(here);
    while (checks_.size() > delay_ + 1) checks_.pop_front();
    const std::size_t n = std::min(keys.size(), most_round_keys);
    // At round 10 with a delay of 3 this is stamped 13 and checks 10. A machine with keys left
    // over is not idle, as they go out with later rounds.
    Round m{round_ + delay_, idle && n == keys.size(), here, {keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(n)}};
    keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(n));
    mine_.push_back(m);
    return m;
}

bool Rounds::take(const Round& theirs, std::string& error) { return accept(theirs_, their_next_, theirs, true, error); }

bool Rounds::take_seat(int seat, const Round& r, std::string& error) {
    return seat == 0 ? accept(mine_, mine_next_, r, false, error) : accept(theirs_, their_next_, r, false, error);
}

// `next` moves only when a message is taken, so a gap or a repeat is refused. The bound is tested
// before the message is added: with a delay of 3, a seventh may be held but not an eighth.
bool Rounds::accept(std::deque<Round>& into, uint32_t& next, const Round& r, bool bounded, std::string& error) {
    if (r.round != next) {
        error = "the other machine sent round " + std::to_string(r.round) + " where round " + std::to_string(next) +
                " was due";
        return false;
    }
    // It begins a round only with this machine's keys for it, which go `delay` rounds ahead, and
    // its own go `delay` further: more than that held is a machine that does not wait.
    if (bounded && into.size() > 2 * std::size_t{delay_}) {
        error = "the other machine runs ahead of the lockstep";
        return false;
    }
    // Round 13 with a delay of 3 must check round 10; the opening rounds, 1 to 3, must check 0,
    // which agrees lets pass.
    const uint32_t checked = r.round > delay_ ? r.round - delay_ : 0;
    if (r.check.round != checked || r.keys.size() > most_round_keys) {
        error = "the other machine sent round " + std::to_string(r.round) + " with the wrong check";
        return false;
    }
    into.push_back(r);
    ++next;
    return true;
}

bool Rounds::ready() const {
    // No round has begun while `round_` is 0, though opening messages may already be held.
    const bool theirs = round_ > 0 && !theirs_.empty() && theirs_.front().round == round_;
    return watching_ ? theirs && !mine_.empty() && mine_.front().round == round_ : theirs;
}

std::size_t Rounds::rounds_held() const {
    if (!ready()) return 0;
    // The current round is counted too, so 1 means nothing is held beyond it.
    return watching_ ? std::min(mine_.size(), theirs_.size()) : theirs_.size();
}

bool Rounds::agrees(const Round& r, std::string& error) {
    if (r.check.round == 0) return true;
    const auto own = std::find_if(checks_.begin(), checks_.end(), [&](const Check& c) { return c.round == r.check.round; });
    // Place comes before screen: hashes are compared only when step and copies match.
    if (own == checks_.end() || own->step != r.check.step || own->copies != r.check.copies) {
        error = places_differ(own == checks_.end() ? nullptr : &*own, r.check);
        if (own != checks_.end()) told_ = Stop{Stop::places, *own};
        return false;
    }
    if (own->hash != r.check.hash) {
        error = screens_differ(*own);
        told_ = Stop{Stop::screens, *own};
        return false;
    }
    return true;
}

std::string Rounds::stopped(const Stop& theirs) const {
    // Screens are compared only at a matching place, so the sender's check names this machine's
    // place as well.
    if (theirs.what == Stop::screens) return screens_differ(theirs.at);
    const auto own = std::find_if(checks_.begin(), checks_.end(), [&](const Check& c) { return c.round == theirs.at.round; });
    return places_differ(own == checks_.end() ? nullptr : &*own, theirs.at);
}

Rounds::Outcome Rounds::deliver(bool waiting, std::vector<uint8_t>& keys, std::string& error) {
    keys.clear();
    // Copied, as the pops below destroy the originals. Both messages are used up even when the
    // outcome is `disagree`, and `keys` then stays empty.
    const Round theirs = theirs_.front();
    const Round mine = mine_.front();
    theirs_.pop_front();
    mine_.pop_front();
    // A player's own message needs no comparing; a spectator has two players to check.
    if (!agrees(theirs, error) || (watching_ && !agrees(mine, error))) return Outcome::disagree;
    const Round& first = own_seat_ == 0 ? mine : theirs;
    const Round& second = own_seat_ == 0 ? theirs : mine;
    keys = first.keys;
    keys.insert(keys.end(), second.keys.begin(), second.keys.end());
    still_ = waiting && keys.empty() ? still_ + 1 : 0;
    // The idle flags date from `delay` rounds back, so the silence must reach that far: with a
    // delay of 3, at round 10, four keyless waits in a row cover rounds 7 to 10.
    return mine.idle && theirs.idle && still_ > delay_ ? Outcome::stuck : Outcome::play;
}

}  // namespace net
