#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/title.h"
#include "match_host.h"
#include "pc/machine.h"

namespace fs = std::filesystem;

namespace {

using namespace zorvane;

// Removing title.raw while the game runs ends the game at the next title screen, right after
// the match, and says so.
TEST(Title, APictureRemovedDuringAMatchEndsTheGameAfterIt) {
    const fs::path old_dir = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("zrv-title-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    { std::ofstream("title.raw", std::ios::binary) << std::string(64000, '\x07'); }

    struct Host : MatchHost {
        std::string said;
        void diagnostic(const std::string& line) override { said += line; }
    } host;
    host.down(1, 0x39);  // Space on the first title screen
    host.up(1, 0xB9);
    host.on_copy = [](uint64_t copies) {
        if (copies == 2) fs::remove("title.raw");  // the match's first frame
    };
    host.down(10, 0x01);  // Esc ends the match
    const int status = pc::run(host, pc::Settings{0}, zorvane_main);
    fs::current_path(old_dir);
    fs::remove_all(dir);

    EXPECT_EQ(status, 1);
    EXPECT_EQ(pc::screen().mode, pc::mode_text);
    EXPECT_EQ(pc::machine().copies, 10u);  // the title, then nine frames of the match
    EXPECT_NE(host.said.find("title.raw is missing in"), std::string::npos) << host.said;
}

}  // namespace
