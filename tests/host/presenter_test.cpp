// The presenter every host shares (the window's, the page's): the screen converted once a
// change, the overlay over it, seeing each new screen once, the key help over that.
#include "host/presenter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace host {
namespace {

// The screen's palette is all zero, so a corner pixel of this colour can only come from the
// overlay.
constexpr uint32_t mark = 0xFF123456u;

// An overlay that puts one pixel in the corner, counts the screens it saw, and goes out of date
// when told.
struct Marker final : Overlay {
    // Both point at the test's locals: the presenter owns the Marker, yet the test must still read
    // the count and set the flag.
    int* seen;
    bool* stale;
    Marker(int* s, bool* st) : seen(s), stale(st) {}
    void see(const pc::ScreenView&, Clock::time_point) override { ++*seen; }
    // Clears the flag as it draws; otherwise the overlay would stay out of date and an unchanged
    // screen would be shown again.
    void draw(PixelFrame& frame, Clock::time_point) override {
        frame.argb[0] = mark;
        *stale = false;
    }
    bool changes_by(Clock::time_point) const override { return *stale; }
};

struct Shown final : Presenter {
    int presents = 0;
    PixelFrame last;
    void present(const PixelFrame& picture, bool) override {
        ++presents;
        last = picture;
    }
};

// The view borrows these arrays, so the Screen must outlive it. A test makes a new screen by
// raising the version alone; the pixels stay as they are.
struct Screen {
    std::array<uint8_t, 65536> video{};
    std::array<pc::RGB, 256> dac{};
    std::array<uint16_t, 80 * 25> text{};
    uint64_t version = 1;
    pc::ScreenView view() const { return {0x13, video.data(), dac.data(), text.data(), 0, 0, version}; }
};

int count(const PixelFrame& f, uint32_t colour) {
    int n = 0;
    for (uint32_t p : f.argb) n += p == colour;
    return n;
}

TEST(Presenter, TheOverlaySeesEachNewScreenOnceAndIsDrawnOnlyWhenOn) {
    int seen = 0;
    bool stale = false;
    Shown shown;
    shown.set_overlay(std::make_unique<Marker>(&seen, &stale));
    Screen screen;
    EXPECT_TRUE(shown.show(screen.view()));
    EXPECT_EQ(seen, 1);
    EXPECT_NE(shown.last.argb[0], mark) << "off by default";
    EXPECT_FALSE(shown.show(screen.view())) << "nothing new";

    shown.show_overlay(true);
    EXPECT_TRUE(shown.show(screen.view())) << "turned on: shown at once, on the same screen";
    EXPECT_EQ(shown.last.argb[0], mark);
    EXPECT_EQ(seen, 1);

    // Same version, so only the overlay's word that it is out of date can cause this present.
    stale = true;
    EXPECT_TRUE(shown.would_show(screen.view()));
    EXPECT_TRUE(shown.show(screen.view())) << "out of date: drawn again";
    EXPECT_FALSE(shown.show(screen.view()));

    shown.forget();
    EXPECT_TRUE(shown.show(screen.view()));
    EXPECT_EQ(seen, 1) << "converted again, but no new screen to the overlay";
    screen.version = 2;
    EXPECT_TRUE(shown.show(screen.view()));
    EXPECT_EQ(seen, 2);

    shown.show_overlay(false);
    EXPECT_TRUE(shown.show(screen.view()));
    EXPECT_NE(shown.last.argb[0], mark);
    screen.version = 3;
    shown.show(screen.view());
    EXPECT_EQ(seen, 3) << "it looks while off, so that it is right when turned on";
    // One for each show that had something new: first screen, overlay on, stale overlay, forget,
    // version 2, overlay off, version 3. The two refused shows and would_show add none.
    EXPECT_EQ(shown.presents, 7);
}

TEST(Presenter, TheKeyHelpOverThePictureWhenCalledUp) {
    Shown shown;
    Screen screen;
    shown.show(screen.view());
    // A copy, because the next present overwrites the last picture.
    const PixelFrame plain = shown.last;
    shown.set_help({"Keys", "turbo       W            Up"});
    EXPECT_FALSE(shown.show(screen.view())) << "only lines, not shown yet";
    shown.show_help(true);
    EXPECT_TRUE(shown.show(screen.view()));
    EXPECT_GT(count(shown.last, 0xFFC0C0C0u), 50);
    EXPECT_GT(count(shown.last, 0xFFFFFFFFu), 20) << "the heading";
    shown.show_help(false);
    EXPECT_TRUE(shown.show(screen.view()));
    // The version never changed, so taking the help away must bring back every pixel it covered.
    EXPECT_EQ(shown.last.argb, plain.argb);
}

}  // namespace
}  // namespace host
