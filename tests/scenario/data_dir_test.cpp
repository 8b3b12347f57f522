/*
 * The programs are started in one folder and pointed at another with --data-dir, and the two are
 * filled differently so that the outcome tells which was read. A good folder is recognised by the
 * pixels on the screen, a bad one by the exit status and the exact words on stderr.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/png_read.h"
#include "support/run_program.h"

namespace {

using scenario::Folder;
namespace fs = std::filesystem;

// The programs' files are in the folder --data-dir names, wherever the program is started; the
// host's own files (--input, --screen-out) stay where they are named from the current directory.
TEST(DataDir, TheGameReadsItsFilesThereAndNotHere) {
    // `false` leaves a folder without the game's own files, so zorvane.kbd can come only from
    // `data`.
    Folder here("data-dir-here", false), data("data-dir-data");
    data.write("title.raw", std::string(64000, '\x07'));
    here.write("title.raw", std::string(64000, '\x09'));  // not this one
    here.write("keys.txt", "");
    const scenario::Result r =
        scenario::run(here, "zorvane",
                      {"--headless", "--input", "keys.txt", "--screen-out", "screen.png", "--data-dir", data.path.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("missing"), std::string::npos) << r.err;  // zorvane.kbd was found too
    Shot screen;
    ASSERT_TRUE(read_png((here / "screen.png").string(), screen));
    const auto sevens = std::count(screen.pixels.begin(), screen.pixels.end(), 7);
    // The picture has 64000 pixels; had the other title.raw been read, they would be 9s and the
    // count would fall far short.
    EXPECT_GT(sevens, 60000) << "the title of the data folder";
}

// `here` holds a full set of files, so a game that fell back on the current folder would start
// without complaint and fail this test.
TEST(DataDir, TheGameSaysWhichFolderLacksItsFiles) {
    Folder here("data-dir-elsewhere"), data("data-dir-empty", false);
    here.write("keys.txt", "");
    const scenario::Result r =
        scenario::run(here, "zorvane", {"--headless", "--input", "keys.txt", "--data-dir", data.path.string()});
    EXPECT_EQ(r.status, 1);
    // The messages name the resolved path, so the expected one is resolved too.
    const std::string folder = fs::canonical(data.path).string();
    EXPECT_NE(r.err.find("zorvane.kbd is missing in " + folder + ":"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("title.raw is missing in " + folder + "\n"), std::string::npos) << r.err;
}

// A bad option ends with status 2, unlike the 1 for a missing title. Comparing the whole of stderr
// also rules out any further line, and the name is repeated as it was given, unresolved.
TEST(DataDir, AFolderThatIsNotThereIsOneLineAtTheStart) {
    Folder here("data-dir-bad", false);
    here.write("file", "");
    for (const char* program : {"zorvane", "zrvsetup", "zrvintro"}) {
        scenario::Result r = scenario::run(here, program, {"--headless", "--data-dir", "nowhere"});
        EXPECT_EQ(r.status, 2) << program;
        EXPECT_EQ(r.err, std::string(program) + ": --data-dir \"nowhere\": no such folder\n");
        r = scenario::run(here, program, {"--data-dir=file"});  // the window host too
        EXPECT_EQ(r.status, 2) << program;
        EXPECT_EQ(r.err, std::string(program) + ": --data-dir \"file\": not a folder\n");
    }
}

}  // namespace
