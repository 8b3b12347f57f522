// What a host wrapped to play a room's match does alike, whether its machine plays a seat
// (lockstep.h) or watches (watcher_host.h): it hands the wrapped host every screen and keeps the
// last one for the rounds' checks, and a failure ends the run with its line, said on the terminal
// at once and in a window for a while before it closes.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"
#include "net/meeting.h"
#include "net/notice_screen.h"

namespace net {

class MatchHost : public host::Host {
public:
    void watch_room(RoomWatcher watcher) { watcher_ = std::move(watcher); }
    bool real_time() const override { return inner_->real_time(); }
    void cut_short() override;
    void copied(const pc::ScreenView& screen, const pc::BusPoint& at) override;
    void screen_changed(const pc::ScreenView& screen) override;
    void diagnostic(const std::string& line) override;

protected:
    explicit MatchHost(std::unique_ptr<host::Host> inner) : inner_(std::move(inner)) {}

    std::unique_ptr<host::Host> inner_;
    std::string program_;
    NoticeScreen notice_;  // the wait's and the failure's, one version after the other
    RoomWatcher watcher_;
    bool ended_early_ = false;  // the run was ended, not left by the program
    std::string failure_;       // why the match ended the run
    pc::ScreenView screen_{};
    bool have_screen_ = false;

    // The line is said when the run ends, and the status set; a window then says it too.
    [[noreturn]] void fail(const std::string& line);
    // The wrapped host's own end, once the room is left; after a failure, its line first.
    void finish_inner(const pc::ScreenView& screen);
};

}  // namespace net
