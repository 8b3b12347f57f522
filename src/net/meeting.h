// The two machines meeting, before the first round: the listening machine waits at its port
// (--host) and turns away whoever is not the joiner, the joining one connects (--join), or both
// come into a relay's room (--room, room_meeting.cpp); then they greet each other and the
// listening machine sends its setup and its files. What they agreed is what the rounds play on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/program.h"
#include "net/connection.h"
#include "net/link.h"
#include "net/notice_screen.h"
#include "net/options.h"
#include "net/shared_files.h"

namespace net {

// What a page learns of a room as it goes, to show it its own way; on the desktop the link goes
// to stderr and, in a window, onto the waiting notice.
struct RoomWatcher {
    std::function<void(const std::string& link)> made;  // the link to share
    std::function<void(int player)> paired;             // the other player is in
    // The first player's greeting and the answer to it, in milliseconds: the round trip
    // between the two through the relay.
    std::function<void(double ms)> round_trip;
    // Every whole-screen copy with its hash, for a test to compare with another run.
    std::function<void(uint64_t copies, uint64_t hash)> copied;
    // The relay has this one wait for a stranger (--anyone).
    std::function<void()> waiting_for_anyone;
    // How many watch the room, whenever that changes.
    std::function<void(unsigned watchers)> watching;
    // A spectator has played all the relay kept and follows live from this copy on.
    std::function<void(uint64_t copies)> live;
};

class Meeting {
public:
    // `inner`: the host the lockstep wraps, which shows the wait where it shows anything;
    // `notice`: the screen the wait is shown on. `settings` become the listening machine's pace
    // and files on the joining one.
    Meeting(host::Host& inner, NoticeScreen& notice, pc::Settings& settings, const host::Program& program,
            const LockstepOptions& own);
    // Meets the other machine as the options say; false with a one-line message, or with none
    // when the player ended the wait.
    bool meet(const host::Options& options, const RoomWatcher& watcher, std::string& error);

    // What the two agreed: this machine's seat (0: player 1, who sent the files), the input
    // delay, the files both run on.
    int seat() const { return listening_ ? 0 : 1; }
    unsigned delay() const { return delay_; }
    const std::vector<SharedFile>& files() const { return files_; }
    // The wrapped host was started already, to show the wait.
    bool inner_started() const { return inner_started_; }
    Connection& peer() { return peer_; }

    // A machine that asks to join once the match is on is told that this one plays already.
    void turn_away_late_joiners();
    void close_listener() { listener_.close(); }

private:
    // The whole handshake, greetings and the listening machine's files, in either role: a
    // machine that sends or reads a byte at a time holds neither for longer.
    static constexpr auto handshake_limit = std::chrono::seconds(10);

    host::Host& inner_;
    NoticeScreen& notice_;
    pc::Settings& settings_;
    LockstepOptions own_;
    std::vector<std::string> file_names_;  // the shared files, in the order they go
    std::string program_;
    Listener listener_;  // the listening machine's, kept open to turn further machines away
    Connection peer_;
    PrivateFolder folder_;  // the joining machine's copy of the listening one's files
    bool listening_ = false;
    unsigned delay_ = 0;
    std::vector<SharedFile> files_;
    bool inner_started_ = false;
    const pc::ScreenView* waiting_ = nullptr;  // the notice while this machine waits

    bool listen(std::string& error);
    bool join(std::string& error);
    bool greeted_joiner(Clock::time_point& began, std::string& error);
    void drop(Connection& c, const std::string& why);
    // The setup and the files, within what is left of the handshake that began at `began`.
    bool send_welcome(Clock::time_point began, std::string& error);
    // The next message before `deadline` (else false with `late`), while the other machine is heard.
    bool next_message(Message& m, std::string& error, Clock::time_point deadline, const std::string& late);
    // `began` is when the handshake began, for its time in all; `deadline` the time to be greeted.
    bool greet_host(const std::string& where, Clock::time_point began, Clock::time_point deadline, std::string& error);
    // --room (room_meeting.cpp): through a relay, either side by the link.
    bool meet_in_room(const host::Options& options, const RoomWatcher& watcher, std::string& error);
    bool greet_room_joiner(const std::string& who, const RoomWatcher& watcher, std::string& error);
};

}  // namespace net
