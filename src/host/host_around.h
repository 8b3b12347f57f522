// A host that wraps another of ours and adds to it (the computer's players, the page's news of
// who won): everything it does not add to goes on to the wrapped host as it came, so that a
// wrapper in between never swallows what a host further out asks of the one inside (a lockstep's
// notice, its title, the link to copy).
#pragma once

#include <memory>
#include <utility>

#include "host/host.h"

namespace host {

class HostAround : public Host {
public:
    explicit HostAround(std::unique_ptr<Host> inner) : inner_(std::move(inner)) {}

    bool start(const Options& options, std::string& error) override { return inner_->start(options, error); }
    bool real_time() const override { return inner_->real_time(); }
    void cut_short() override { inner_->cut_short(); }
    std::chrono::steady_clock::duration time_paused() const override { return inner_->time_paused(); }
    bool keys_while_waiting(const pc::BusPoint& at) const override { return inner_->keys_while_waiting(at); }
    NoticeEnd show_notice(const pc::ScreenView& screen, const std::string& note,
                          std::chrono::milliseconds longest) override {
        return inner_->show_notice(screen, note, longest);
    }
    std::string how_a_wait_ends() const override { return inner_->how_a_wait_ends(); }
    std::string what_follows_the_end(std::chrono::seconds longest) const override {
        return inner_->what_follows_the_end(longest);
    }
    void playing_as(int player) override { inner_->playing_as(player); }
    void offer_copy(const std::string& text) override { inner_->offer_copy(text); }
    void show_paused(bool paused) override { inner_->show_paused(paused); }

    void pump(const pc::BusPoint& at, pc::KeySink& keys) override { inner_->pump(at, keys); }
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override {
        return inner_->wait(kind, at, until_ns);
    }
    void copied(const pc::ScreenView& screen, const pc::BusPoint& at) override { inner_->copied(screen, at); }
    void screen_changed(const pc::ScreenView& screen) override { inner_->screen_changed(screen); }
    void finished(const pc::ScreenView& screen) override { inner_->finished(screen); }
    void diagnostic(const std::string& line) override { inner_->diagnostic(line); }

protected:
    Host& inner() { return *inner_; }

private:
    std::unique_ptr<Host> inner_;
};

}  // namespace host
