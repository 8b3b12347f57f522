// The intro in a real window on a virtual X display: Alt+P writes what the window shows, the
// window itself shows the picture, and showing it costs little.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/png_read.h"
#include "support/run_program.h"
#include "support/xvfb.h"

namespace {

using namespace xvfb;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Colour = std::array<uint8_t, 3>;

// Entry 0 of the intro palette, (39,30,49), as a screenshot stores it.
constexpr Colour intro_background{158, 121, 198};

double share_of(const Shot& shot, Colour colour) {
    std::size_t hits = 0, count = static_cast<std::size_t>(shot.width) * shot.height;
    for (std::size_t i = 0; i < count; ++i) {
        const Colour c = shot.indexed ? shot.palette[shot.pixels[i]]
                                      : Colour{shot.pixels[3 * i], shot.pixels[3 * i + 1], shot.pixels[3 * i + 2]};
        hits += c == colour;
    }
    return count ? static_cast<double>(hits) / static_cast<double>(count) : 0;
}

TEST(IntroWindow, ScreenshotWindowPictureAndCpuUse) {
    ASSERT_TRUE(on_path("Xvfb") && on_path("xdotool"))
        << "the window test needs Xvfb and xdotool on the PATH (Debian: apt-get install xvfb xdotool)";
    const fs::path intro = fs::path(ZRV_RUN_DIR) / "zrvintro";
    ASSERT_TRUE(fs::exists(intro)) << intro << " is not built";

    scenario::Folder folder("intro-window");
    VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.start(folder.path, error)) << error;

    // D-Bus, which SDL talks to about the screen saver, keeps memory to the end on purpose; a
    // build with the leak checker must not take that for the host's.
    folder.write("lsan.supp", "leak:libdbus\n");
    ::setenv("LSAN_OPTIONS", ("suppressions=" + (folder / "lsan.supp").string()).c_str(), 0);

    auto started = Clock::now();
    const auto start_intro = [&] {
        started = Clock::now();
        return spawn({intro.string(), "--screenshot-dir", folder.path.string()}, display.name(), folder.path,
                     folder / "intro.out", folder / "intro.err");
    };
    pid_t pid = start_intro();
    ASSERT_GT(pid, 0);

    // The window appears, then Alt+P while the cube turns. A display under load may turn a client
    // away ("cannot open a window"), or its server may end: the intro then gets four more tries,
    // each after a longer breath, on a display started again where its server is gone, as a
    // player would give it.
    std::string window;
    int tries = 1;
    for (int i = 0; i < 600 && window.empty(); ++i) {
        window = display.run("xdotool search --name '^Zorvane intro$'");
        if (!window.empty()) break;
        // Turned away, it may still be there: its error box waits for a player.
        if (tries < 5 && folder.read("intro.err").find("cannot open a window") != std::string::npos) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(400 * tries));
            ++tries;
            std::string error;
            if (!display.alive()) {
                ASSERT_TRUE(display.start_again(error)) << error << "\n" << display.log();
            }
            pid = start_intro();
            ASSERT_GT(pid, 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(window.empty()) << "no window named \"Zorvane intro\" in " << tries
                                 << " tries; its stderr: " << folder.read("intro.err") << "\nthe display's: " << display.log();
    const std::string id = window.substr(0, window.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    display.run("xdotool windowfocus --sync " + id + " key alt+p");
    const bool can_grab = on_path("import");
    if (can_grab) display.run("import -window root PNG24:" + scenario::quote((folder / "root.png").string()));

    int status = -1;
    rusage usage{};
    pid_t done = 0;
    while ((done = ::wait4(pid, &status, WNOHANG, &usage)) == 0 && Clock::now() - started < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::wait4(pid, &status, 0, &usage);
        FAIL() << "the intro did not end within a minute";
    }
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ": " << folder.read("intro.err");

    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("zrvintro in a 960x720 window at 70 copies a second: %.3f s of CPU in %.2f s, %.1f%% of one core\n",
                cpu, wall, 100.0 * cpu / wall);
    // The whole intro lasts 364 copies at 70 a second and six pauses of 300 ms.
    EXPECT_GT(wall, 6.5);
    EXPECT_LT(cpu / wall, 0.5) << "showing the intro keeps a core busy";

    Shot shot;
    ASSERT_TRUE(read_png((folder / "zrvintro-001.png").string(), shot))
        << "Alt+P wrote no zrvintro-001.png; stderr: " << folder.read("intro.err");
    EXPECT_EQ(shot.width, 320);
    EXPECT_EQ(shot.height, 200);
    ASSERT_TRUE(shot.indexed);
    ASSERT_EQ(shot.palette.size(), 256u);
    EXPECT_EQ(shot.palette[0], intro_background);
    EXPECT_GT(share_of(shot, intro_background), 0.9);  // the cube covers at most 71x50 pixels
    EXPECT_FALSE(fs::exists(folder / "zrvintro-002.png"));

    if (!can_grab) {
        std::printf("no ImageMagick import here: the window's own picture is not checked\n");
        return;
    }
    Shot root;
    ASSERT_TRUE(read_png((folder / "root.png").string(), root));
    ASSERT_EQ(root.width, 1280);
    // 960x720 of the 1280x1024 display show the intro, lilac but for the cube
    const double lilac = share_of(root, intro_background) * 1280 * 1024;
    EXPECT_GT(lilac, 0.9 * 960 * 720);
    EXPECT_LE(lilac, 960.0 * 720);
}

}  // namespace

namespace {

// Only our line: not the one a display library that SDL asks first prints of its own (as
// without XDG_RUNTIME_DIR, on a machine with no desktop session).
TEST(IntroWindow, WithoutADisplayItSaysSoInOneLineAndEnds) {
    if (!fs::exists(fs::path(ZRV_RUN_DIR) / "zrvintro")) GTEST_SKIP() << "zrvintro is not built";
    scenario::Folder folder("intro-no-display");
    for (const char* runtime : {"-u XDG_RUNTIME_DIR", "XDG_RUNTIME_DIR=/nowhere", "XDG_RUNTIME_DIR=/tmp"}) {
        const scenario::Result r = scenario::run(
            folder, "zrvintro", {}, std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + runtime);
        EXPECT_EQ(r.status, 2) << runtime;
        EXPECT_EQ(r.err, "zrvintro: cannot open a window: no display (DISPLAY is not set)\n") << runtime;
    }
}

}  // namespace

namespace {

// --any-key-ends: Shift alone is no key pressed; the first key is, and the intro ends there.
TEST(IntroWindow, AnyKeyEndsTheIntroAtTheFirstKey) {
    ASSERT_TRUE(on_path("Xvfb") && on_path("xdotool"));
    scenario::Folder folder("intro-any-key");
    VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.start(folder.path, error)) << error;
    Windowed intro(display, {(fs::path(ZRV_RUN_DIR) / "zrvintro").string(), "--any-key-ends"}, folder.path);
    ASSERT_TRUE(intro.focus("Zorvane intro")) << intro.err();
    const auto started = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    intro.keys("key shift");
    EXPECT_EQ(intro.wait(1), -1) << "Shift alone ended the intro";
    intro.keys("key x");
    EXPECT_EQ(intro.wait(5), 0) << intro.err();
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(5500)) << "the whole intro lasts longer than 6 s";
}

}  // namespace
