// The window host: one SDL2 window, real keys and game controllers as set-1 bytes, the real
// clock, and a pause that stops the machine.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"
#include "host/window/options.h"

namespace host {

// A message box titled "<title> - error" with `text`, for an error a player started from the desktop menu would otherwise
// never see: the terminal its line goes to is not there. Nothing where no display is.
void show_error_box(const std::string& title, const std::string& text);

class WindowHost final : public Host {
public:
    explicit WindowHost(const WindowOptions& own = {});
    ~WindowHost() override;
    // Opens the window; false with a one-line message (no display, no renderer).
    bool start(const Options& options, std::string& error) override;
    bool real_time() const override { return true; }
    void cut_short() override;
    std::chrono::steady_clock::duration time_paused() const override;
    void pump(const pc::BusPoint& at, pc::KeySink& keys) override;
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override;
    void copied(const pc::ScreenView& screen, const pc::BusPoint& at) override;
    void screen_changed(const pc::ScreenView& screen) override;
    void finished(const pc::ScreenView& screen) override;
    NoticeEnd show_notice(const pc::ScreenView& screen, const std::string& note, std::chrono::milliseconds longest) override;
    std::string how_a_wait_ends() const override;
    std::string what_follows_the_end(std::chrono::seconds longest) const override;
    void playing_as(int player) override;
    void offer_copy(const std::string& text) override;
    void show_paused(bool paused) override;
    void diagnostic(const std::string& line) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
