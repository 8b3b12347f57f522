#include "host/replay_player.h"

#include <algorithm>

#include "host/set_one_keys.h"

namespace host {

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// The longest the player sleeps before it looks at its keys again.
constexpr auto nap_slice = milliseconds(40);
// At full speed the host gets a breath this often: a page would stand still without one.
constexpr auto breath_interval = milliseconds(25);
// A host that fell this far behind the replay's pace (a slow display, a machine busy elsewhere)
// goes on from where it is, rather than hurrying through what it missed.
constexpr auto most_behind = milliseconds(250);

}  // namespace

bool replay_control_for(uint8_t make, ReplayControl& control) {
    static constexpr struct {
        SetOneKey key;
        ReplayControl control;
    } keys[] = {
        {key_spelt("Space"), ReplayControl::pause},  {key_spelt("Period"), ReplayControl::step},
        {key_spelt("1"), ReplayControl::normal},     {key_spelt("4"), ReplayControl::fast},
        {key_spelt("F"), ReplayControl::full},       {key_spelt("R"), ReplayControl::restart},
        {key_spelt("Esc"), ReplayControl::stop},
    };
    for (const auto& k : keys)
        if (k.key.make == make) {
            control = k.control;
            return true;
        }
    return false;
}

ReplayPlayer::ReplayPlayer(std::unique_ptr<Host> inner, std::vector<KeyEvent> events, Replay::Cut cut, uint64_t cut_step)
    : HostAround(std::move(inner)), events_(std::move(events)), cut_(cut), cut_step_(cut_step) {
    script_.start(events_, true);
}

bool ReplayPlayer::start(const Options& options, std::string& error) {
    shown_in_real_time_ = inner().real_time();
    return HostAround::start(options, error);
}

void ReplayPlayer::control(ReplayControl what) { take(what); }

void ReplayPlayer::take(ReplayControl what) {
    anchored_ = false;
    switch (what) {
    case ReplayControl::pause:
        paused_ = !paused_;
        step_ = false;
        stepped_ = false;
        break;
    case ReplayControl::step:
        paused_ = true;
        step_ = true;
        stepped_ = true;
        break;
    // A speed chosen is a speed to watch at: a paused replay goes on.
    case ReplayControl::normal: rate_ = 1, paused_ = false; break;
    case ReplayControl::fast: rate_ = fast, paused_ = false; break;
    case ReplayControl::full: rate_ = 0, paused_ = false; break;
    case ReplayControl::restart: restart_ = true; break;
    case ReplayControl::stop: stop_ = true; break;
    }
}

bool ReplayPlayer::take_restart() {
    if (!restart_) return false;
    restart_ = false;
    step_ = false;
    anchored_ = false;
    script_.start(events_, true);
    return true;
}

// The host's keys work the player and never reach the machine; an extended key (a grey one)
// is none of the player's.
void ReplayPlayer::take_host_keys(const pc::BusPoint& at) {
    struct Controls final : pc::KeySink {
        ReplayPlayer& player;
        bool prefix = false;
        explicit Controls(ReplayPlayer& p) : player(p) {}
        void key_byte(uint8_t b) override {
            if (b == 0xE0) {
                prefix = true;
                return;
            }
            ReplayControl what{};
            if (!prefix && b < 0x80 && replay_control_for(b, what)) player.take(what);
            prefix = false;
        }
    } controls(*this);
    inner().pump(at, controls);
}

void ReplayPlayer::end_if_asked() {
    if (!restart_ && !stop_) return;
    inner().cut_short();
    throw pc::RunEnd{0, ""};
}

void ReplayPlayer::nap(const pc::BusPoint& at, Clock::duration length) {
    const int64_t ns = std::chrono::duration_cast<nanoseconds>(std::clamp<Clock::duration>(length, nanoseconds(1), nap_slice)).count();
    inner().wait(pc::WaitKind::delay, at, at.time_ns + ns);
    take_host_keys(at);
    end_if_asked();
}

void ReplayPlayer::hold_while_paused(const pc::BusPoint& at) {
    if (!paused_ || step_) return;
    // Copy by copy, each copy is to be seen as it is: only a pause of its own dims the picture.
    const bool dimmed = !stepped_;
    if (dimmed) inner().show_paused(true);
    while (paused_ && !step_) nap(at, nap_slice);
    if (dimmed) inner().show_paused(false);
}

void ReplayPlayer::keep_pace(const pc::BusPoint& at) {
    if (step_) return;
    const auto now = Clock::now();
    if (rate_ == 0) {
        if (now - last_breath_ < breath_interval) return;
        nap(at, nanoseconds(1));
        last_breath_ = Clock::now();
        return;
    }
    if (!anchored_ || at.time_ns < anchor_machine_) {
        anchored_ = true;
        anchor_real_ = now;
        anchor_machine_ = at.time_ns;
        return;
    }
    const auto due = anchor_real_ + nanoseconds(static_cast<int64_t>(static_cast<double>(at.time_ns - anchor_machine_) / rate_));
    if (now - due > most_behind) {
        anchor_real_ = now;
        anchor_machine_ = at.time_ns;
        return;
    }
    // A control taken meanwhile (a pause, another speed) sets the two side by side again.
    for (auto t = now; anchored_ && t < due && !paused_; t = Clock::now()) nap(at, due - t);
}

void ReplayPlayer::over(const pc::BusPoint& at) {
    if (!shown_in_real_time_) throw pc::RunEnd{0, ""};
    if (when_over_) when_over_();
    for (;;) nap(at, nap_slice);
}

void ReplayPlayer::pump(const pc::BusPoint& at, pc::KeySink& keys) {
    take_host_keys(at);
    end_if_asked();
    if (cut_ == Replay::Cut::pump && at.step >= cut_step_) over(at);
    if (shown_in_real_time_) {
        hold_while_paused(at);
        keep_pace(at);
    }
    script_.pump(at, keys);
}

int64_t ReplayPlayer::wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) {
    // Cut there, or no key left and the program waits for one: the recorded run ended here.
    if ((cut_ == Replay::Cut::wait && at.step >= cut_step_) ||
        (kind == pc::WaitKind::input && until_ns == pc::no_bound && script_.done()))
        over(at);
    return script_.wait(kind, at, until_ns);
}

void ReplayPlayer::copied(const pc::ScreenView& screen, const pc::BusPoint& at) {
    HostAround::copied(screen, at);
    step_ = false;  // one copy shown: paused again
}

}  // namespace host
