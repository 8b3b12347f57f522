/*
 * Checks how data_folders picks one folder to write to and the folders that are only read, from
 * the executable's path, a folder chosen by option, and the two environment values handed in as
 * Surroundings. The fixture builds a small tree on disk before each test and removes it
 * afterwards, since the choice depends on which folders and files exist. The call also creates
 * folders, so one test walks a table of settings and compares the answers, and the other looks at
 * what was made on disk.
 */
#include "app/data_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace app {
namespace {

namespace fs = std::filesystem;

// An installed tree in each layout, a run folder, a stray program in a bin folder of its own, a home, and files
// where folders would go, all in a folder of the test's own.
class DataFolders : public testing::Test {
protected:
    // The process id keeps test processes that run at once out of each other's trees. Members are
    // initialised in declaration order, so root must stay above r, which is built from it.
    const fs::path root = fs::temp_directory_path() / ("zrv-data-folders-" + std::to_string(::getpid()));
    const std::string r = root.string();

    DataFolders() {
        fs::remove_all(root);
        for (const char* folder : {"prefix/bin", "prefix/share/zorvane", "debian/games", "debian/share/games/zorvane", "run", "stray/bin",
                                   "home"})
            fs::create_directories(root / folder);
        // Written after the folders, because an ofstream does not create missing parents. The
        // empty programs are never run; only their paths matter. The plain files "file" and
        // "zorvane" at the top are the obstacles of the last two table rows: with XDG_DATA_HOME
        // set to the root, the player's folder would be root/zorvane, where a file already stands.
        for (const char* file : {"prefix/bin/zorvane", "debian/games/zorvane", "run/zorvane", "stray/bin/zorvane", "file", "zorvane"})
            std::ofstream(root / file) << "";
    }
    ~DataFolders() override { fs::remove_all(root); }
};

TEST_F(DataFolders, WhereTheFilesAreInEachSetting) {
    const std::string installed = r + "/prefix/bin/zorvane", data = r + "/prefix/share/zorvane";
    const std::string home = r + "/home";
    const struct {
        const char* what;
        std::string executable, data_dir;
        std::optional<std::string> xdg_data_home, home;
        std::string writable;
        std::vector<std::string> read_only;
        std::string error;
    } cases[] = {
        {"a build's run folder: the current directory alone", r + "/run/zorvane", "", {}, home, ".", {}, ""},
        {"an executable of unknown place is taken for a run folder", "", "", {}, home, ".", {}, ""},
        {"--data-dir chooses in a run folder", r + "/run/zorvane", "mine", {}, home, "mine", {}, ""},
        {"--data-dir chooses when installed too", installed, "mine", {}, home, "mine", {}, ""},
        {"installed: the player's folder under HOME, then the installed data", installed, "", {}, home,
         home + "/.local/share/zorvane", {data}, ""},
        {"installed in Debian's layout for games", r + "/debian/games/zorvane", "", {}, home,
         home + "/.local/share/zorvane", {r + "/debian/share/games/zorvane"}, ""},
        {"an absolute XDG_DATA_HOME is the player's data home", installed, "", r + "/xdg", home, r + "/xdg/zorvane",
         {data}, ""},
        {"an empty XDG_DATA_HOME counts as unset", installed, "", "", home, home + "/.local/share/zorvane", {data}, ""},
        {"a relative XDG_DATA_HOME is ignored", installed, "", "xdg", home, home + "/.local/share/zorvane", {data},
         ""},
        {"a program in a bin folder without the installed data", r + "/stray/bin/zorvane", "", {}, home, ".", {},
         "the installed data folder " + r + "/stray/share/zorvane is missing (or not a folder)"},
        {"neither XDG_DATA_HOME nor HOME", installed, "", {}, {}, ".", {},
         "no folder for the player's files: neither XDG_DATA_HOME nor HOME is set"},
        {"the player's folder is a file", installed, "", r, home, ".", {},
         "the player's folder " + r + "/zorvane cannot be made: a file of that name is in the way"},
        {"a file where a parent of the player's folder goes", installed, "", r + "/file/data", home, ".", {},
         "the player's folder " + r + "/file/data/zorvane cannot be made: " + r + "/file is not a folder"},
    };
    // The rows share one tree, so a folder made for an earlier row is still there for the later
    // ones.
    for (const auto& c : cases) {
        // An unset variable is a null pointer and an empty one is "", which the optionals keep
        // apart. The pointers lead into the row's own strings, which outlive the call.
        Surroundings around{c.executable, c.xdg_data_home ? c.xdg_data_home->c_str() : nullptr,
                            c.home ? c.home->c_str() : nullptr};
        const app::DataFolders chosen = data_folders(c.data_dir, around);
        EXPECT_EQ(chosen.error, c.error) << c.what;
        // In a row that expects an error the drive is not compared, so the "." written there is
        // only a filler.
        if (!c.error.empty()) continue;
        EXPECT_EQ(chosen.drive.writable, c.writable) << c.what;
        EXPECT_EQ(chosen.drive.read_only, c.read_only) << c.what;
        // Only the installed rows list a read-only folder, and only there must the writable one
        // exist by now. The "mine" rows name a folder that is not looked for on disk.
        if (!c.read_only.empty()) {
            EXPECT_TRUE(fs::is_directory(c.writable)) << c.what;
        }
    }
}

// The player's folder is made on first use, for the player alone, and nothing else is made until
// a program is installed.
TEST_F(DataFolders, ThePlayersFolderIsMadeOnlyForAnInstalledProgram) {
    const std::string home = r + "/home";
    // Neither a run folder nor a chosen folder may touch the home, even when the program is an
    // installed one.
    data_folders("", {r + "/run/zorvane", nullptr, home.c_str()});
    data_folders("mine", {r + "/prefix/bin/zorvane", nullptr, home.c_str()});
    EXPECT_FALSE(fs::exists(root / "home/.local"));

    const app::DataFolders chosen = data_folders("", {r + "/prefix/bin/zorvane", nullptr, home.c_str()});
    ASSERT_EQ(chosen.error, "");
    for (const char* folder : {"home/.local", "home/.local/share", "home/.local/share/zorvane"}) {
        struct stat st {};
        ASSERT_EQ(::stat((root / folder).c_str(), &st), 0) << folder;
        // The mask leaves out the file type bits. Each parent that had to be made is checked too,
        // not just the last folder.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    std::ofstream(root / "home/.local/share/zorvane/zorvane.kbd") << "0123456789";
    // A second start finds the folder in place: that must be no error, and the key file in it must
    // survive.
    EXPECT_EQ(data_folders("", {r + "/prefix/bin/zorvane", nullptr, home.c_str()}).error, "") << "already there";
    EXPECT_TRUE(fs::exists(root / "home/.local/share/zorvane/zorvane.kbd"));
}

}  // namespace
}  // namespace app
