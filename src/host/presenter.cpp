/*
 * Presents a screen when it is new, when a present was asked for, or when the labels change by
 * now. The picture passes through up to three frames: the converted screen, a copy with labels,
 * and a copy dimmed for the pause.
 */
#include "host/presenter.h"

#include "host/paused_picture.h"

namespace host {

void Presenter::set_paused(bool paused) {
    paused_ = paused;
    needs_present_ = true;
}

bool Presenter::show(const pc::ScreenView& screen) {
    const auto now = Clock::now();
    const bool changed = is_new(screen);
    const bool labels_changed = labels_on_ && labels_.changes_by(now);
    if (changed) {
        render_pixels(screen, true, frame_);
        have_shown_ = true;
        shown_version_ = screen.version;
        // Sight looks even while the labels are off, so that they are right when turned on.
        labels_.see(screen, now);
    }
    if (!changed && !needs_present_ && !labels_changed) return false;
    const PixelFrame* shown = &frame_;
    if (labels_on_) {
        // Labels go on a copy, so a later show can redraw them over an unchanged screen without
        // converting it again.
        labelled_frame_ = frame_;
        labels_.draw(labelled_frame_, now);
        shown = &labelled_frame_;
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
