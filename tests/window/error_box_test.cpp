// A program that would open a window and ends with an error before it showed anything says so
// in a message box too: started from the desktop menu, it has no terminal for its line.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/run_program.h"
#include "support/xvfb.h"
#include "support/run_folder.h"

namespace {

using scenario::Folder;
namespace fs = std::filesystem;

using support::zorvane;

TEST(ErrorBox, AnErrorBeforeAnythingIsShownIsSaidInABoxAsWellAsOnStandardError) {
    ASSERT_TRUE(xvfb::on_path("Xvfb") && xvfb::on_path("xdotool"));
    Folder here("error-box");
    xvfb::VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.start(here.path, error)) << error;
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        // the game's own: its title picture is missing, and it ends before its first picture
        {"no title picture", {zorvane()}, "zorvane: title.raw is missing in "},
        // the host's: the recording cannot be made, before any window opens
        {"no folder for the recording", {zorvane(), "--record", "no/such/folder/keys.txt"},
         "zorvane: cannot write key recording \"no/such/folder/keys.txt\": No such file or directory"},
    };
    fs::remove(here / "title.raw");
    for (const auto& c : cases) {
        xvfb::Windowed program(display, c.args, here.path);
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10) && !program.exited() &&
               program.err().find(c.line) == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_NE(program.err().find(c.line), std::string::npos) << c.what << ": " << program.err();
        // The line is on standard error, and the program stays for the box, which waits for
        // the player's OK; it would have ended at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_FALSE(program.exited()) << c.what << ": it ended without a box";
    }
}

}  // namespace
