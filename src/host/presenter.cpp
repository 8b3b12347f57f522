#include "host/presenter.h"

#include "host/key_help.h"
#include "host/paused_picture.h"

namespace host {

void Presenter::set_paused(bool paused) {
    paused_ = paused;
    needs_present_ = true;
}

bool Presenter::show(const pc::ScreenView& screen) {
    const auto now = Clock::now();
    const bool changed = is_new(screen);
    const bool overlay_changed = overlay_shown() && overlay_->changes_by(now);
    if (changed) {
        render_pixels(screen, cursor_, frame_);
        have_shown_ = true;
        shown_version_ = screen.version;
        // The overlay looks even while it is off, so that it is right when turned on; a screen
        // converted again is no new screen to it.
        if (overlay_ && (!overlay_saw_ || screen.version != seen_version_)) {
            overlay_->see(screen, now);
            overlay_saw_ = true;
            seen_version_ = screen.version;
        }
    }
    if (!changed && !needs_present_ && !overlay_changed) return false;
    const PixelFrame* shown = &frame_;
    if (overlay_shown()) {
        overlaid_frame_ = frame_;
        overlay_->draw(overlaid_frame_, now);
        shown = &overlaid_frame_;
    }
    if (help_on_ && !help_.empty()) {
        help_frame_ = *shown;
        draw_key_help(help_frame_, help_);
        shown = &help_frame_;
    }
    if (paused_) {
        paused_frame_ = *shown;
        draw_paused(paused_frame_);
        shown = &paused_frame_;
    }
    present(*shown, window_lost_);
    needs_present_ = window_lost_ = false;
    last_present_ = Clock::now();
    return true;
}

}  // namespace host
