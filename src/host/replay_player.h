// A replay played on any host: the machine takes the replay's keys in its own virtual time (as a
// key script), while the host's keyboard (or the page's buttons) works the player: pause, one
// copy at a time, 1x, 4x or full speed, and from the start again. On a host that keeps real
// time (a window, the page) the replay's machine time is shown at the speed chosen; on one that
// does not (headless) it plays at once, as a key script does.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "host/host_around.h"
#include "host/keyscript.h"
#include "host/replay_file.h"
#include "host/scripted_keys.h"

namespace host {

enum class ReplayControl { pause, step, normal, fast, full, restart, stop };

// The keys that work a replay on a keyboard: Space pauses and goes on, "." shows one copy (and
// pauses), 1, 4 and F choose 1x, 4x and full speed, R starts again, Esc ends it. Every other key
// does nothing: the machine takes the replay's keys only. False for a byte that is none of them.
bool replay_control_for(uint8_t make, ReplayControl& control);

class ReplayPlayer final : public HostAround {
public:
    // How much faster than the match machine time passes at 4x.
    static constexpr double fast = 4;

    // `cut`, `cut_step`: where the recorded run was cut short, if it was: the replay ends there too.
    ReplayPlayer(std::unique_ptr<Host> inner, std::vector<KeyEvent> events, Replay::Cut cut, uint64_t cut_step);
    bool start(const Options& options, std::string& error) override;
    // Machine time is the replay's, whatever the host.
    bool real_time() const override { return false; }
    bool keys_while_waiting(const pc::BusPoint& at) const override { return script_.keys_while_waiting(at); }
    void pump(const pc::BusPoint& at, pc::KeySink& keys) override;
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override;
    void copied(const pc::ScreenView& screen, const pc::BusPoint& at) override;

    // A control from outside the host's keyboard (the page's buttons); taken at the next bus point.
    void control(ReplayControl what);
    // The run ended because the player asked for the start again: the caller runs the machine
    // anew, and the replay is back at its first key.
    bool take_restart();

    // Told once each time the replay is over and its last screen kept (a window, the page).
    void when_over(void (*told)()) { when_over_ = told; }

    bool paused() const { return paused_; }
    // Copies a second's factor: 1, 4, or 0 for full speed.
    double rate() const { return rate_; }

private:
    using Clock = std::chrono::steady_clock;
    std::vector<KeyEvent> events_;
    Replay::Cut cut_;
    uint64_t cut_step_;
    ScriptedKeys script_;
    bool shown_in_real_time_ = false;
    bool paused_ = false;
    bool step_ = false;  // paused, but going on to the next copy
    bool stepped_ = false;  // paused by a step rather than by a pause
    double rate_ = 1;
    bool restart_ = false;
    bool stop_ = false;
    // Where real time and machine time were last set side by side: the replay is shown at
    // anchor_real_ + (machine - anchor_machine_) / rate_.
    bool anchored_ = false;
    Clock::time_point anchor_real_{};
    int64_t anchor_machine_ = 0;
    Clock::time_point last_breath_{};
    void (*when_over_)() = nullptr;

    void take(ReplayControl what);
    void take_host_keys(const pc::BusPoint& at);
    void end_if_asked();
    // Lets real time pass on the host (its window or page alive, its keys taken) for at most
    // `length`, from machine time `at`.
    void nap(const pc::BusPoint& at, Clock::duration length);
    void hold_while_paused(const pc::BusPoint& at);
    // The replay is over: a window or the page keeps its last screen until the player starts it
    // again or leaves; elsewhere the run ends there, as the recorded one did.
    [[noreturn]] void over(const pc::BusPoint& at);
    // Holds the bus point until real time has caught up with its machine time at the rate.
    void keep_pace(const pc::BusPoint& at);
};

}  // namespace host
