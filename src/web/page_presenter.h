// The page's canvas as the display a presenter shows on: the picture goes to the page as RGBA
// pixels at the screen's own size, and the page scales it to its canvas.
#pragma once

#include <cstdint>
#include <vector>

#include "host/presenter.h"

namespace web {

class PagePresenter final : public host::Presenter {
private:
    std::vector<uint8_t> rgba_;
    void present(const host::PixelFrame& picture, bool window_lost) override;
};

}  // namespace web
