// What a host may draw over its own copy of the picture: whatever the composition root hands it
// (the game's labels). The host knows only that it looks at each new screen, draws over the
// picture and may go out of date with time; it never goes into video memory, so screenshots,
// --screen-out, --shots and recordings never hold it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "host/render.h"
#include "pc/host_link.h"

namespace host {

class Overlay {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~Overlay() = default;
    // A screen the host is about to show, once for each new one.
    virtual void see(const pc::ScreenView& screen, Clock::time_point now) = 0;
    // Over the picture of the screen last seen.
    virtual void draw(PixelFrame& frame, Clock::time_point now) = 0;
    // Whether what was drawn last is out of date by `now`, though the screen stayed the same.
    virtual bool changes_by(Clock::time_point now) const = 0;
};

// A host that shows a picture makes an overlay of its own with this, one for each watcher.
using MakeOverlay = std::function<std::unique_ptr<Overlay>()>;

}  // namespace host
