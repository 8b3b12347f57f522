/*
 * Keeps one machine's side of the lockstep by queueing what it sent and what it received and
 * pairing the two by round. opening comes first; then each round runs begin, take until ready is
 * true, and deliver. The checks begin records are what deliver and stopped later hold the other
 * machine's against, and the first mismatch deliver finds is kept as a Stop for the other side.
 */
#include "net/rounds.h"

#include <algorithm>

namespace net {

namespace {

std::string where(const Check& c) {
    return "copy " + std::to_string(c.copies) + " (step " + std::to_string(c.step) + ")";
}

std::string places_differ(const Check* own, const Check& theirs) {
    return "the two machines no longer agree: at the same round this one was at " +
           (own ? where(*own) : std::string("no copy")) + ", the other at " + where(theirs);
}

std::string screens_differ(const Check& at) { return "the two machines no longer agree: their screens differ at " + where(at); }

}  // namespace

Rounds::Rounds(unsigned delay, int own_seat) : delay_(delay), own_seat_(own_seat) {}

std::vector<Round> Rounds::opening() {
    std::vector<Round> out;
    for (uint32_t r = 1; r <= delay_; ++r) {
        mine_.push_back(Round{r, false, Check{}, {}});
        out.push_back(mine_.back());
    }
    return out;
}

Round Rounds::begin(Check here, std::vector<uint8_t>& keys, bool idle) {
    here.round = ++round_;
    // With a delay of 3, round 8 keeps the checks of rounds 5 to 8. The other machine's message
    // for round 8 carries its check of round 5, so a shorter history would miss it.
    checks_.push_back(here);
    while (checks_.size() > delay_ + 1) checks_.pop_front();
    const std::size_t n = std::min(keys.size(), most_round_keys);
    // Keys beyond one message's limit stay in `keys` for the next round, and this round then does
    // not count as idle.
    Round m{round_ + delay_, idle && n == keys.size(), here, {keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(n)}};
    keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(n));
    mine_.push_back(m);
    return m;
}

bool Rounds::take(const Round& theirs, std::string& error) {
    if (theirs.round != their_next_) {
        error = "the other machine sent round " + std::to_string(theirs.round) + " where round " +
                std::to_string(their_next_) + " was due";
        return false;
    }
    // It begins a round only with this machine's keys for it, which go `delay` rounds ahead, and
    // its own go `delay` further: more than that held is a machine that does not wait.
    if (theirs_.size() > 2 * std::size_t{delay_}) {
        error = "the other machine runs ahead of the lockstep";
        return false;
    }
    // With a delay of 3, messages 1 to 3 must carry check round 0, which deliver does not compare,
    // and message 8 must carry check round 5.
    const uint32_t checked = theirs.round > delay_ ? theirs.round - delay_ : 0;
    if (theirs.check.round != checked || theirs.keys.size() > most_round_keys) {
        error = "the other machine sent round " + std::to_string(theirs.round) + " with the wrong check";
        return false;
    }
    theirs_.push_back(theirs);
    ++their_next_;
    return true;
}

bool Rounds::ready() const { return round_ > 0 && !theirs_.empty() && theirs_.front().round == round_; }

std::string Rounds::stopped(const Stop& theirs) const {
    if (theirs.what == Stop::screens) return screens_differ(theirs.at);
    const auto own = std::find_if(checks_.begin(), checks_.end(), [&](const Check& c) { return c.round == theirs.at.round; });
    return places_differ(own == checks_.end() ? nullptr : &*own, theirs.at);
}

// Needs ready() to be true, as front() on an empty queue is undefined. Both fronts belong to the
// same round: mine_ gains one message per round in order, and take refuses a gap.
Rounds::Outcome Rounds::deliver(bool waiting, std::vector<uint8_t>& keys, std::string& error) {
    keys.clear();
    const Round theirs = theirs_.front();
    const Round mine = mine_.front();
    theirs_.pop_front();
    mine_.pop_front();
    if (theirs.check.round != 0) {
        const auto own = std::find_if(checks_.begin(), checks_.end(), [&](const Check& c) { return c.round == theirs.check.round; });
        if (own == checks_.end() || own->step != theirs.check.step || own->copies != theirs.check.copies) {
            error = places_differ(own == checks_.end() ? nullptr : &*own, theirs.check);
            if (own != checks_.end()) told_ = Stop{Stop::places, *own};
            return Outcome::disagree;
        }
        if (own->hash != theirs.check.hash) {
            error = screens_differ(*own);
            told_ = Stop{Stop::screens, *own};
            return Outcome::disagree;
        }
    }
    const Round& first = own_seat_ == 0 ? mine : theirs;
    const Round& second = own_seat_ == 0 ? theirs : mine;
    keys = first.keys;
    keys.insert(keys.end(), second.keys.begin(), second.keys.end());
    // With a delay of 3, stuck needs four waiting rounds in a row without keys; a key, or a round
    // that does not wait, sets the count back to 0.
    still_ = waiting && keys.empty() ? still_ + 1 : 0;
    return mine.idle && theirs.idle && still_ > delay_ ? Outcome::stuck : Outcome::play;
}

}  // namespace net
