// The other programs' screens are neither a title nor a match: the intro's cube (mode 13h in a
// palette of its own) and the key setup program's text screen.
#include <gtest/gtest.h>

#include "intro/zrvintro.h"
#include "setup/zrvsetup.h"
#include "sight/game_host.h"
#include "sight/scene.h"

namespace {

struct Seen {
    int screens = 0, text = 0, other = 0, title = 0, match = 0;
};

Seen run(pc::Entry entry) {
    GameHost host;
    sight::Sight sight;
    Seen seen;
    host.on_screen = [&](const pc::ScreenView& screen, bool) {
        ++seen.screens;
        switch (sight.see(screen).showing) {
        case sight::Showing::text: ++seen.text; break;
        case sight::Showing::other: ++seen.other; break;
        case sight::Showing::title: ++seen.title; break;
        case sight::Showing::match: ++seen.match; break;
        }
    };
    pc::run(host, pc::Settings{0, pc::Drive{ZRV_RUN_DIR, {}}}, entry);
    return seen;
}

TEST(SightOnOtherPrograms, TheIntroAndTheSetupAreNeitherTitleNorMatch) {
    const Seen intro = run(zrvintro::zrvintro_main);
    EXPECT_GT(intro.other, 300) << "the cube's copies";
    EXPECT_EQ(intro.title + intro.match, 0);
    const Seen setup = run(zrvsetup::zrvsetup_main);
    EXPECT_GT(setup.text, 0);
    EXPECT_EQ(setup.title + setup.match + setup.other, 0);
}

}  // namespace
