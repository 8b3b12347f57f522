// A spectator of a room (--room with a watch link): a host of ours wrapped so that its machine
// plays the match the two players play, from the keys alone. Every copy follows from the keys, so
// the room's data files and both players' keys from the first round are all it needs: it takes
// them from the relay (watched_room.h), plays what the relay kept at full speed to catch up, then
// follows live at the players' pace. It delivers both seats' keys at the rounds as the players'
// machines do (rounds.h), and its own keys, like the wrapped host's, go nowhere: Esc, or closing
// the window, ends the watching.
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
#include "net/shared_files.h"
#include "net/watched_room.h"

namespace net {

class WatcherHost final : public MatchHost {
public:
    // `settings` become the first player's pace and files in start().
    WatcherHost(std::unique_ptr<host::Host> inner, pc::Settings& settings, const host::Program& program,
                  const LockstepOptions& own);
    ~WatcherHost() override;
    // Enters the room as a spectator and takes the first player's setup and files; false with a
    // one-line message, or none when the one watching ended it.
    bool start(const host::Options& options, std::string& error) override;
    void pump(const pc::BusPoint& at, pc::KeySink& keys) override;
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override;
    void finished(const pc::ScreenView& screen) override;

private:
    pc::Settings& settings_;
    std::vector<std::string> file_names_;
    LockstepOptions own_;
    WatchedRoom room_;
    PrivateFolder folder_;
    Rounds rounds_ = Rounds::spectator(0);
    std::vector<std::pair<int, Round>> early_;  // rounds that came before the first player's setup

    uint64_t round_copies_ = 0;
    bool open_wait_ = false;
    bool live_ = false;          // caught up: it waited for the players once
    bool stop_ = false;          // Esc
    Clock::time_point last_breath_{};

    // The wrapped host's keys, which go nowhere but Esc; its window kept alive.
    void look_after(const pc::BusPoint& at);
    void breathe(const pc::BusPoint& at);
    bool take(int seat, const Message& m, std::string& error);
    void wait_for_rounds(const pc::BusPoint& at);
    void take_ready();
};

}  // namespace net
