// Two machines in lockstep: a host of ours (a window, headless) wrapped so that its machine plays
// the same match as a machine elsewhere, with nothing but key bytes crossing the network.
//
// The machine is deterministic, so it is enough that both deliver the same key bytes at the same
// bus points, and that both answer every wait alike. Each round (rounds.h) a machine sends what
// its own keyboard gave since the last one and begins the next round only holding the other's;
// waits take their whole length in machine time, and a wait for a key is one round long, in
// which machine time stands still as in a window. The wrapped host still shows the screen, waits
// in real time where it keeps it, and hands in its keys, taken as this machine's seat's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/program.h"
#include "net/match_host.h"
#include "net/meeting.h"
#include "net/notice_screen.h"
#include "net/options.h"
#include "net/rounds.h"
#include "net/seats.h"

namespace net {

class LockstepHost final : public MatchHost {
public:
    // `settings` are the machine's: on the joining machine they become the waiting one's pace and
    // files in start(), and its controllers then press the keys of the waiting one's bindings.
    // `program` says which files the machines share, where the seats' keys are and what
    // controllers press.
    LockstepHost(std::unique_ptr<host::Host> inner, pc::Settings& settings, const host::Program& program,
                 const LockstepOptions& own);
    ~LockstepHost() override;
    // Meets the other machine (meeting.h), then starts the wrapped host and the rounds; false
    // with a one-line message.
    bool start(const host::Options& options, std::string& error) override;
    void pump(const pc::BusPoint& at, pc::KeySink& keys) override;
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override;
    void finished(const pc::ScreenView& screen) override;

private:
    pc::Settings& settings_;
    host::BindingsLayout seat_keys_;
    host::PadLayout pads_;
    Meeting meeting_;
    Rounds rounds_{0, 0};
    Seats seats_{{}, {}, 0};
    int64_t round_ns_ = 0;  // the machine time of a round of waiting, in real time where it is kept

    std::vector<uint8_t> pending_;  // this machine's keys, as its seat's, not yet sent
    uint64_t round_copies_ = 0;     // copies at the latest round
    bool open_wait_ = false;        // a wait for a key since the last bus point: a round follows
    bool their_run_ended_ = false;  // the other machine said its program ended
    bool told_ = false;             // the other machine was sent why this one stops
    Clock::time_point next_look_{};  // for a further machine that asks to join

    Connection& peer() { return meeting_.peer(); }
    void take_keys(const pc::BusPoint& at);
    void play_round(const pc::BusPoint& at, bool waiting, pc::KeySink& keys);
    void wait_for_theirs(const pc::BusPoint& at);
    bool take_message(const Message& m, std::string& error);
    void look_after(const pc::BusPoint& at);
    void pass_real_time(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns);
    int64_t wait_for_key(const pc::BusPoint& at);
};

// Whether the options ask for a lockstep, and the host that plays it around `inner`: with a watch
// link, a spectator's (watcher_host.h).
bool lockstep_wanted(const LockstepOptions& options);
bool watching_wanted(const LockstepOptions& options);
std::unique_ptr<host::Host> lockstep_around(std::unique_ptr<host::Host> inner, pc::Settings& settings,
                                            const host::Program& program, const LockstepOptions& options);

}  // namespace net
