#include "host/presenter.h"

#include "host/paused_picture.h"

namespace host {

void Presenter::set_paused(bool paused) {
    paused_ = paused;
    needs_present_ = true;
}

bool Presenter::show(const pc::ScreenView& screen) {
    const bool changed = is_new(screen);
    if (changed) {
        render_pixels(screen, true, frame_);
        have_shown_ = true;
        shown_version_ = screen.version;
    }
    if (!changed && !needs_present_) return false;
    if (paused_) {
        paused_frame_ = frame_;
        draw_paused(paused_frame_);
    }
    present(paused_ ? paused_frame_ : frame_, window_lost_);
    needs_present_ = window_lost_ = false;
    last_present_ = Clock::now();
    return true;
}

}  // namespace host
