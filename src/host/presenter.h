// What a host shows, whichever way the picture reaches the display (a window, the page's canvas):
// the screen as pixels, converted once for each change, the overlay over it when it is on, the key
// help over that when called up, and while the machine is paused the paused picture in its place.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/host_link.h"
#include "host/overlay.h"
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
        return needs_present_ || is_new(screen) || (overlay_shown() && overlay_->changes_by(Clock::now()));
    }
    // What is drawn over the picture (never in screenshots: those are made from the screen);
    // none by default.
    void set_overlay(std::unique_ptr<Overlay> overlay) {
        overlay_ = std::move(overlay);
        needs_present_ = true;
    }
    // The overlay shown or not; it looks at the screens either way.
    void show_overlay(bool on) {
        overlay_on_ = on;
        needs_present_ = true;
    }
    bool overlay_on() const { return overlay_on_; }
    // The key help's lines (key_help.h), and whether it is shown; the next show presents it.
    void set_help(std::vector<std::string> lines) { help_ = std::move(lines); }
    void show_help(bool on) {
        help_on_ = on;
        needs_present_ = true;
    }
    bool help_on() const { return help_on_; }
    // Whether the screen is shown with its text cursor (a scripted page's run is compared with
    // screenshots, which have none).
    void set_cursor(bool on) { cursor_ = on; }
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
    PixelFrame overlaid_frame_;
    PixelFrame help_frame_;
    std::vector<std::string> help_;
    bool help_on_ = false;
    std::unique_ptr<Overlay> overlay_;
    bool overlay_on_ = false;
    bool cursor_ = true;
    uint64_t seen_version_ = 0;  // the screen the overlay saw last
    bool overlay_saw_ = false;
    bool paused_ = false;
    bool have_shown_ = false;
    uint64_t shown_version_ = 0;
    bool needs_present_ = true;
    bool window_lost_ = true;
    Clock::time_point last_present_;
    bool is_new(const pc::ScreenView& screen) const { return !have_shown_ || screen.version != shown_version_; }
    bool overlay_shown() const { return overlay_on_ && overlay_; }
};

}  // namespace host
