#include "net/match_host.h"

#include <chrono>
#include <cstdio>

#include "net/screen_hash.h"

namespace net {

namespace {

constexpr int match_failed = 2;
// A window that lost the match says why this long, or until a key.
constexpr auto notice_time = std::chrono::seconds(5);

}  // namespace

void MatchHost::copied(const pc::ScreenView& screen, const pc::BusPoint& at) {
    screen_ = screen;
    have_screen_ = true;
    if (watcher_.copied) watcher_.copied(at.copies, screen_hash(screen));
    inner_->copied(screen, at);
}

void MatchHost::screen_changed(const pc::ScreenView& screen) {
    screen_ = screen;
    have_screen_ = true;
    inner_->screen_changed(screen);
}

void MatchHost::diagnostic(const std::string& line) { inner_->diagnostic(line); }

void MatchHost::cut_short() {
    ended_early_ = true;
    inner_->cut_short();
}

void MatchHost::fail(const std::string& line) {
    failure_ = line;
    ended_early_ = true;
    throw pc::RunEnd{match_failed, ""};
}

void MatchHost::finish_inner(const pc::ScreenView& screen) {
    if (failure_.empty()) {
        inner_->finished(screen);
        return;
    }
    // The terminal hears at once; a window says why for a while, or until a key, then closes.
    std::fprintf(stderr, "%s: %s\n", program_.c_str(), failure_.c_str());
    std::fflush(stderr);
    if (inner_->real_time()) {
        const std::string seconds = std::to_string(notice_time.count());
        inner_->show_notice(notice_.of({program_ + ": " + failure_, "", inner_->what_follows_the_end(notice_time)}),
                            "closes in " + seconds + " s or at a key", notice_time);
    }
    inner_->cut_short();
    inner_->finished(screen);
}

}  // namespace net
