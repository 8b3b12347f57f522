// The three programs linked into one binary, as a browser build holds them, and run one after
// another in one process: the intro, then the setup program writing new bindings, then the game
// reading them, its ship steered by them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/title.h"
#include "host/headless/end_files.h"
#include "host/headless/headless.h"
#include "host/run_control.h"
#include "intro/zrvintro.h"
#include "kb/bindings.h"
#include "pc/machine.h"
#include "setup/zrvsetup.h"
#include "support/folder.h"

namespace {

namespace fs = std::filesystem;

// A program run headless on a key script, with `folder` as its drive, to the script's end or
// to `until`; its exit status.
int run_headless(pc::Entry entry, const support::Folder& folder, const fs::path& script,
                 const std::string& until = "") {
    host::Options options;
    options.speed = 0;
    if (!until.empty()) {
        options.until.emplace();
        EXPECT_TRUE(host::parse_stamp(until, *options.until)) << until;
    }
    host::HeadlessOptions own;
    own.input = script.string();
    host::HeadlessHost headless(own);
    host::RunControl control(headless, options, host::write_end_files);
    std::string error;
    EXPECT_TRUE(control.start(error) && headless.start(options, error)) << error;
    return pc::run(control, pc::Settings{options.speed, pc::Drive{folder.path.string(), {}}}, entry);
}

TEST(OneProcess, IntroThenSetupThenTheGameSteeringByTheNewKeys) {
    const support::Folder f("one-process");

    f.write("intro.txt", "");
    EXPECT_EQ(run_headless(zrvintro::zrvintro_main, f, f / "intro.txt"), 0);
    EXPECT_EQ(pc::machine().copies, 1u + 4 * 91);  // the first face, then four quarter turns
    EXPECT_EQ(pc::screen().mode, pc::mode_text);

    // Player 1: T turbo, F left, H right, G charge, Q fire; player 2 on the keypad. A tap a second
    // from 1000 ms on, each after the prompt before it has been armed.
    const std::vector<std::string> keys = {"T", "F", "H", "G", "Q", "Kp8", "Kp4", "Kp6", "Kp5", "Kp0"};
    std::ostringstream setup;
    for (std::size_t i = 0; i < keys.size(); ++i)
        setup << 1000 + 1000 * i << " down " << keys[i] << "\n" << 1100 + 1000 * i << " up " << keys[i] << "\n";
    f.write("setup.txt", setup.str());
    ASSERT_EQ(run_headless(zrvsetup::zrvsetup_main, f, f / "setup.txt"), 0);
    const std::string written = f.read(kb::bindings_file);
    ASSERT_EQ(written, std::string("\x14\x21\x23\x22\x10\x48\x4b\x4d\x4c\x52", kb::slots));

    // Copy 1 is the title screen, so the key step of copy n is that of the match's frame n - 1.
    // A (player 1's left before) is held first, then F (the new left) and Kp6 (player 2's right)
    // for the key steps of copies 50 to 79.
    f.write("game.txt",
            "1500 down Space\n1600 up Space\n#10 down A\n#40 up A\n#50 down F\n#50 down Kp6\n#80 up F\n#80 up Kp6\n");
    ASSERT_EQ(run_headless(zorvane::zorvane_main, f, f / "game.txt", "#90"), 0);
    EXPECT_EQ(std::string(zorvane::keys, zorvane::keys + kb::slots), written);
    EXPECT_EQ(zorvane::s[0].deg, 30 * 2.8125f);
    EXPECT_EQ(zorvane::s[1].deg, 180.0f - 30 * 2.8125f);
}

}  // namespace
