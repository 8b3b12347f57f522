// The rounds of a lockstep, apart from any socket. A round is a bus point where both machines
// meet: each whole-screen copy, and each turn of a wait that makes no copies (a program waiting
// for a key). At every round a machine sends the keys it gathered since the round before,
// stamped for the round `delay` later, and the round's own keys are delivered only once the
// other machine's are held: player 1's first, then player 2's. As both machines run the same
// program on the same keys, they meet at the same rounds with the same steps, copies and screen;
// every message says where its sender was at the round it was sent at, and the other machine
// compares that with where it was itself.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "net/protocol.h"

namespace net {

class Rounds {
public:
    // `own_seat`: 0 for player 1 (the machine that listens), 1 for player 2.
    Rounds(unsigned delay, int own_seat);
    // A spectator's rounds: both seats' messages come from the players (take_seat), none go out,
    // and what each player checked is compared with where the spectator was.
    static Rounds spectator(unsigned delay);

    // The messages for the first `delay` rounds, which carry no keys: sent before the first round.
    std::vector<Round> opening();
    // This machine reaches its next round, where it is `here` (its round is filled in). The
    // message to send now takes the keys from the front of `keys`, as many as one message carries.
    // `idle`: the program waits for a key here, and this machine has none to give while the
    // machine stands still.
    Round begin(Check here, std::vector<uint8_t>& keys, bool idle);
    // A message from the other machine; false, with what was wrong, when it breaks the lockstep.
    bool take(const Round& theirs, std::string& error);
    // A spectator's: a message of the player in `seat` (0 or 1). A spectator catching up holds
    // a whole match's rounds, as many as come.
    bool take_seat(int seat, const Round& r, std::string& error);
    // A spectator reaches its next round, where it is `here`.
    void watch(Check here);
    // Whether the current round's keys are here (ready), and how many rounds beyond it are too.
    std::size_t rounds_held() const;
    // Whether the other machine's keys for the current round are here.
    bool ready() const;

    enum class Outcome { play, stuck, disagree };
    // The current round's keys, player 1's then player 2's, once `ready`; `waiting`: the program
    // waits for a key at this round. `disagree`, with a line naming the copy, when the other
    // machine was elsewhere at the round it checked. `stuck` when nothing can ever move the
    // machine on: both machines were idle `delay` rounds ago, and since then the program has
    // waited for a key at every round and none came, so none is on its way.
    Outcome deliver(bool waiting, std::vector<uint8_t>& keys, std::string& error);
    // After `disagree`: what to tell the other machine, which may not have seen it yet; nothing
    // where this machine kept no check of that round, and so has nothing to say of it.
    const std::optional<Stop>& disagreement() const { return told_; }
    // The line for a stop the other machine sent: the same words it said, from this side.
    std::string stopped(const Stop& theirs) const;

    uint32_t round() const { return round_; }
    unsigned delay() const { return delay_; }

private:
    bool accept(std::deque<Round>& into, uint32_t& next, const Round& r, bool bounded, std::string& error);
    // `r`'s check against this machine's own at the round it names; false with `error` (and what
    // to tell `told_`).
    bool agrees(const Round& r, std::string& error);

    unsigned delay_;
    int own_seat_;
    bool watching_ = false;
    uint32_t round_ = 0;
    uint32_t their_next_ = 1;
    uint32_t mine_next_ = 1;  // a spectator's, for player 1's messages
    unsigned still_ = 0;  // rounds in a row that waited for a key and had none
    std::deque<Round> mine_, theirs_;  // sent and received, not yet delivered
    std::deque<Check> checks_;         // where this machine was at its latest rounds
    std::optional<Stop> told_;
};

}  // namespace net
