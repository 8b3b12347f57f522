// How the window host's picture reaches the display, on a virtual X display with Mesa's OpenGL
// done in software standing in for a GPU: through the GPU it is the picture the window's own
// surface shows, and either way it fits the window it is drawn in, full screen or not.
#include <gtest/gtest.h>

#include <string>

#include "app/icon.h"
#include "pc/machine.h"
#include "support/in_process_window.h"

namespace {

using namespace in_process;
using Renderer = host::WindowOptions::Renderer;

// Mode 13h with every pixel telling its place: a pixel scaled from the wrong row or column shows.
void pattern() {
    pc::Machine& m = pc::machine();
    m.mode = 0x13;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) m.video[static_cast<std::size_t>(y * 320 + x)] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
    for (int i = 0; i < 256; ++i)
        m.dac[static_cast<std::size_t>(i)] = pc::RGB{static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i * 5) % 64),
                                                     static_cast<uint8_t>(63 - i % 64)};
    ++m.version;
}

struct Presenting : OnDisplay {
    void open_with(Renderer renderer, int scale, bool fullscreen = false) {
        host::Options o;
        host::WindowOptions w;
        w.scale = scale;
        w.renderer = renderer;
        w.fullscreen = fullscreen;
        o.title = "Zorvane keys";
        o.icon = app::game_icon;  // as the executables give it
        ASSERT_NO_FATAL_FAILURE(open(o, w));
        pattern();
        window->screen_changed(pc::screen());
    }
    // What the window shows once the machine has waited a while, as it does between copies.
    Picture shown() {
        at.time_ns += 60'000'000;
        window->wait(pc::WaitKind::delay, at, at.time_ns + 60'000'000);
        return picture_of(sdl_window());
    }
    void alt_enter() {
        push_key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
        push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
        push_key(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
        push_key(SDL_KEYUP, SDL_SCANCODE_LALT);
    }
};

TEST_F(Presenting, ThroughTheGpuThePictureIsTheSurfacesOwn) {
    ASSERT_NO_FATAL_FAILURE(open_with(Renderer::software, 3));
    const Picture surface = shown();
    window.reset();
    ASSERT_NO_FATAL_FAILURE(open_with(Renderer::gpu, 3));
    const Picture gpu = shown();
    ASSERT_EQ(surface.width, 960);
    ASSERT_EQ(surface.height, 720);
    EXPECT_EQ(surface.at(0, 0), 0x0000FFu) << "entry 0: (0, 0, 63)";
    EXPECT_EQ(surface.at(3, 0), 0x1C8EE3u) << "entry 7: (7, 35, 56)";
    EXPECT_TRUE(gpu == surface) << "the GPU's picture differs from the surface's";
}

// No window manager here: asked for full screen, the window keeps its size, and the picture
// must fit that size, not the display's; a second Alt+Enter keeps it so.
TEST_F(Presenting, ThePictureFitsTheWindowItIsDrawnInFullScreenOrNot) {
    for (const Renderer renderer : {Renderer::software, Renderer::gpu}) {
        const char* name = renderer == Renderer::gpu ? "gpu" : "software";
        ASSERT_NO_FATAL_FAILURE(open_with(renderer, 2));
        const Picture windowed = shown();
        ASSERT_EQ(windowed.width, 640) << name;
        ASSERT_EQ(windowed.height, 480) << name;
        alt_enter();
        EXPECT_TRUE(shown() == windowed) << name << ": full screen";
        alt_enter();
        EXPECT_TRUE(shown() == windowed) << name << ": back again";
        window.reset();
        ASSERT_NO_FATAL_FAILURE(open_with(renderer, 2, true));
        const Picture started_full = shown();
        EXPECT_TRUE(started_full == windowed) << name << ": --fullscreen, " << started_full.width << "x" << started_full.height;
        window.reset();
    }
}

TEST_F(Presenting, TheWindowHasItsTitleAndOurIcon) {
    ASSERT_NO_FATAL_FAILURE(open_with(Renderer::software, 1));
    EXPECT_EQ(std::string(SDL_GetWindowTitle(sdl_window())), "Zorvane keys");
    const std::vector<unsigned long> icon = icon_of(sdl_window());
    ASSERT_GE(icon.size(), 2u);
    const unsigned long width = icon[0], height = icon[1];
    ASSERT_EQ(icon.size(), 2 + width * height);
    auto alpha = [&](unsigned long x, unsigned long y) { return (icon[2 + y * width + x] >> 24) & 0xFF; };
    EXPECT_EQ(alpha(width / 2, height / 2), 0xFFu) << "the ship in the middle";
    EXPECT_EQ(alpha(0, 0), 0u) << "nothing in the corners";
    EXPECT_EQ(alpha(width - 1, height - 1), 0u);
    int covered = 0;
    for (unsigned long i = 2; i < icon.size(); ++i) covered += ((icon[i] >> 24) & 0xFF) > 0x80;
    EXPECT_GT(covered, static_cast<int>(width * height / 8));
}

}  // namespace
