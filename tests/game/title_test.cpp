#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/title.h"
#include "match_host.h"
#include "pc/machine.h"
#include "support/folder.h"

namespace fs = std::filesystem;

namespace {

using namespace zorvane;

// Removing title.raw while the game runs ends the game at the next title screen, right after
// the match, and says so.
TEST(Title, APictureRemovedDuringAMatchEndsTheGameAfterIt) {
    const support::Folder dir("title", false);
    dir.write("title.raw", std::string(64000, '\x07'));

    struct Host : MatchHost {
        std::string said;
        void diagnostic(const std::string& line) override { said += line; }
    } host;
    host.down(1, 0x39);  // Space on the first title screen
    host.up(1, 0xB9);
    host.on_copy = [&dir](uint64_t copies) {
        if (copies == 2) fs::remove(dir / "title.raw");  // the match's first frame
    };
    host.down(10, 0x01);  // Esc ends the match
    const int status = pc::run(host, pc::Settings{0, pc::Drive{dir.path.string(), {}}}, zorvane_main);

    EXPECT_EQ(status, 1);
    EXPECT_EQ(pc::screen().mode, pc::mode_text);
    EXPECT_EQ(pc::machine().copies, 10u);  // the title, then nine frames of the match
    EXPECT_NE(host.said.find("title.raw is missing in " + fs::canonical(dir.path).string()), std::string::npos)
        << host.said;
}

}  // namespace
