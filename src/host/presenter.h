// What a window shows, whichever way the picture reaches the display: the screen as pixels,
// converted once for each change, the labels over it when they are on, and while the machine is
// paused the paused picture in its place.
#pragma once

#include <chrono>
#include <cstdint>

#include "pc/host_link.h"
#include "host/labels.h"
#include "host/render.h"

namespace host {

class Presenter {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~Presenter() = default;

    // Shows the screen if it changed since it was last shown, or the window needs its picture;
    // true when it presented.
    bool show(const pc::ScreenView& screen);
    // A black picture, until the first screen comes.
    void show_black() { present(frame_, true); }
    // Whether show would present.
    bool would_show(const pc::ScreenView& screen) const {
        return needs_present_ || is_new(screen) || (labels_on_ && labels_.changes_by(Clock::now()));
    }
    // The labels over the picture (never in screenshots: those are made from the screen).
    void set_labels(bool on) {
        labels_on_ = on;
        needs_present_ = true;
    }
    bool labels() const { return labels_on_; }
    // The window lost its picture (exposed, resized): the next show presents it again.
    void invalidate() { needs_present_ = window_lost_ = true; }
    // The next show converts the screen again, even if it did not change.
    void forget() { have_shown_ = false; }
    // The paused picture, or the screen again; the next show presents it.
    void set_paused(bool paused);
    bool needs_present() const { return needs_present_; }
    Clock::time_point last_present() const { return last_present_; }
    // Whether a present waits for the display's next refresh.
    virtual bool waits_for_display() const { return false; }

protected:
    // Puts `picture` (at the screen's own size) on the display, scaled to fit the window.
    // `window_lost`: all of the window needs drawing, not only the picture.
    virtual void present(const PixelFrame& picture, bool window_lost) = 0;

private:
    PixelFrame frame_{320, 200, std::vector<uint32_t>(320 * 200, 0xFF000000u)};  // black at first
    PixelFrame paused_frame_;
    PixelFrame labelled_frame_;
    Labels labels_;
    bool labels_on_ = false;
    bool paused_ = false;
    bool have_shown_ = false;
    uint64_t shown_version_ = 0;
    bool needs_present_ = true;
    bool window_lost_ = true;
    Clock::time_point last_present_;
    bool is_new(const pc::ScreenView& screen) const { return !have_shown_ || screen.version != shown_version_; }
};

}  // namespace host
