#include "web/page_presenter.h"

#include <emscripten.h>

// The page's side, in page.js, which may leave it out.
EM_JS(void, zrv_page_draw, (const uint8_t* rgba, int width, int height),
      { if (Module.zrvDraw) Module.zrvDraw(rgba, width, height); });

namespace web {

// The canvas keeps its picture and is drawn whole every time: a lost window is no matter here.
void PagePresenter::present(const host::PixelFrame& picture, bool) {
    rgba_.resize(picture.argb.size() * 4);
    uint8_t* out = rgba_.data();
    for (const uint32_t pixel : picture.argb) {
        *out++ = static_cast<uint8_t>(pixel >> 16);
        *out++ = static_cast<uint8_t>(pixel >> 8);
        *out++ = static_cast<uint8_t>(pixel);
        *out++ = 0xFF;
    }
    zrv_page_draw(rgba_.data(), picture.width, picture.height);
}

}  // namespace web
