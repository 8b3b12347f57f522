// The browser host: the screen on the page's canvas, the page's keys as set-1 bytes, the
// browser's clock. Where the machine waits, control goes back to the browser (an Asyncify sleep)
// and comes back on a timer, so the page stays alive and a paced run uses little CPU.
//
// With a key script it runs in virtual time instead, as the headless host does, handing control
// back now and then so that the page can show how far it got.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "host/host.h"
#include "host/key_feed.h"
#include "host/pacer.h"
#include "host/pad_keys.h"
#include "host/real_time_wait.h"
#include "host/scripted_keys.h"
#include "web/page_presenter.h"

namespace web {

// A line on the page, where the program's standard error is shown.
void page_stderr(const std::string& line);

class WebHost final : public host::Host, host::RealTime {
public:
    // `script`: none for the page's own keys in real time.
    WebHost(std::vector<host::KeyEvent> script, bool scripted);
    bool start(const host::Options& options, std::string& error) override;
    bool real_time() const override { return !scripted_; }
    void pump(const pc::BusPoint& at, pc::KeySink& keys) override;
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override;
    void copied(const pc::ScreenView& screen, const pc::BusPoint& at) override;
    void screen_changed(const pc::ScreenView& screen) override;
    void finished(const pc::ScreenView& screen) override;
    // The page's canvas keeps what a run showed last, so a notice needs no time of its own: it is
    // drawn, stays until the next copy or for good, and the browser gets its turn meanwhile.
    NoticeEnd show_notice(const pc::ScreenView& screen, const std::string& note, std::chrono::milliseconds longest) override;
    // The page's words on a notice, not a window's: its Stop waiting ends a wait, and once a run
    // has ended the launcher is back at once, the notice kept on the canvas beside it.
    std::string how_a_wait_ends() const override { return "Stop waiting ends the wait."; }
    std::string what_follows_the_end(std::chrono::seconds) const override {
        return "The launcher is back; this screen stays until the next game.";
    }
    void diagnostic(const std::string& line) override;
    void show_paused(bool paused) override;

    // A key of the page: 0 when the machine's keyboard has no such key, 1 when it went to the
    // machine (or was the host's own Alt+L, the labels on or off), 2 for Alt+Enter, which is the
    // page's (full screen).
    int key(const char* code, bool down, bool repeat, bool alt);
    void release_all() { keys_.release_all(); }
    // A key of the page's touch controls, by its set-1 make code (the key file's codes): held
    // beside the keyboard's and the gamepads', as one more holder of the feed.
    void touch(uint8_t make, bool down);
    // A gamepad of the page as it stands: its buttons as bits in the standard mapping's order,
    // and its left stick across (-1 to 1). The first report of a gamepad connects it.
    void pad(int index, unsigned buttons, double stick);
    void pad_gone(int index);
    // The labels over the picture (on by default; a scripted run, compared with the native
    // screenshots, never shows them).
    void set_labels(bool on);
    // The text screen's cursor, which blinks in real time (a replay keeps to what its copies show).
    void set_cursor(bool on) { presenter_.set_cursor(on); }
    bool labels() const { return presenter_.overlay_on(); }
    // The page's Stop waiting: a wait shown as a notice (for the other player) ends as a closed
    // window ends it on the desktop, the player's own choice.
    void close_wait() { close_wait_ = true; }

private:
    using Clock = std::chrono::steady_clock;
    bool scripted_;
    host::ScriptedKeys script_;
    host::KeyFeed keys_;
    std::optional<host::PadKeys> pads_;  // when the program's controllers press anything
    std::vector<int> pads_connected_;
    host::Pacer pacer_{0};
    pc::ScreenView screen_{};
    bool have_screen_ = false;
    bool notice_shown_ = false;  // the canvas holds a notice, not the machine's last copy
    uint64_t drawn_version_ = 0;
    PagePresenter presenter_;
    bool close_wait_ = false;
    uint64_t copies_ = 0;
    Clock::time_point last_yield_ = Clock::now();

    void draw(const pc::ScreenView& screen, bool force);
    // How the page keeps real time, for the wait every such host shares: control goes to the
    // browser until the deadline at most, and comes back early when a key arrives (true).
    Clock::time_point now() const override { return Clock::now(); }
    bool keys_waiting() const override { return keys_.has_bytes(); }
    bool sleep_until(Clock::time_point deadline) override;
    void before_sleeping() override;
    void yield_now_and_then();
};

}  // namespace web
