// What every host of ours is, beyond what the machine asks of it: it starts from the options,
// and says whether machine time runs alongside real time. Run control (run_control.h) wraps one.
#pragma once

#include <chrono>
#include <string>

#include "host/options.h"
#include "pc/host_link.h"

namespace host {

class Host : public pc::Host {
public:
    // Gets ready for a run; false with a one-line message (no display, a bad key script), or
    // with none when the player ended it before it began (closed a window that waited).
    virtual bool start(const Options& options, std::string& error) = 0;
    // Machine time follows the real clock, so a stamp in milliseconds is real time too, also
    // while the program waits for input and machine time stands still.
    virtual bool real_time() const { return false; }
    // Run control ends the run (--until) before the program ends: nobody waits for its last screen.
    virtual void cut_short() {}
    // Real time the machine was paused so far: no machine time passed in it, so run control's
    // real-time end (--until in milliseconds) comes that much later.
    virtual std::chrono::steady_clock::duration time_paused() const { return {}; }
    // Whether this host may still hand in a key while the program waits for one and neither
    // machine time nor copies move on: a keyboard may, a key script only by a key stamped in
    // steps. A lockstep asks, to end a run that neither machine can take any further.
    virtual bool keys_while_waiting(const pc::BusPoint&) const { return true; }
    // A screen of the host's own outside the program's run: that a lockstep waits for the other
    // machine, or why it ended. `note` goes beside the window's title. It stays until a key, the
    // window closing or `longest`, and says which came first; a host that shows nothing returns
    // at once, as if the time had passed.
    enum class NoticeEnd { time, key, closed };
    virtual NoticeEnd show_notice(const pc::ScreenView&, const std::string& /*note*/, std::chrono::milliseconds) {
        return NoticeEnd::time;
    }
    // A notice's last line, in this host's own words: how its user ends a wait shown there, and
    // what follows a notice that ends the run and stays for at most `longest` or until a key.
    virtual std::string how_a_wait_ends() const { return ""; }
    virtual std::string what_follows_the_end(std::chrono::seconds /*longest*/) const { return ""; }
    // Which player this machine plays (0: none, it watches), said beside the picture where the
    // host has a place for it (a window's title), never in it: no screenshot or recording has it.
    virtual void playing_as(int /*player*/) {}
    // A text of the notices from now on that the user may copy (a room's link to share): a window
    // puts it on the clipboard at Ctrl+C while one shows. Like the title, it is never in the
    // picture, nor is Ctrl+C a key of the run.
    virtual void offer_copy(const std::string& /*text*/) {}
    // A wrapper's own pause (a replay's) shown as the host shows its own: the picture dimmed with
    // "Paused" over it, in its copy of the picture only. The machine stands still meanwhile by the
    // wrapper's doing, not the host's.
    virtual void show_paused(bool /*paused*/) {}
};

}  // namespace host
