/*
 * Checks two halves of sharing data files on real temporary folders: read_shared_files gathers
 * named files from a drive's folders, and PrivateFolder writes such a set into a new folder under
 * TMPDIR. The outcome is judged by the bytes gathered and by what is on disk.
 */
#include "net/shared_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "net/protocol.h"
#include "support/folder.h"

namespace net {
namespace {

namespace fs = std::filesystem;
using support::Folder;

TEST(SharedFiles, TheHostSendsEachFileWhereItsMachineFindsIt) {
    Folder writable("shared-writable", false), data("shared-data", false);
    writable.write("zorvane.kbd", "0123456789");
    data.write("zorvane.kbd", "not this one");
    data.write("title.raw", "TITLE");
    fs::create_directory(writable / "cube.raw");  // a folder is no file
    const std::vector<std::string> names = {"zorvane.kbd", "title.raw", "cube.raw"};
    std::vector<SharedFile> files;
    std::string error;
    ASSERT_TRUE(read_shared_files(pc::Drive{writable.path.string(), {data.path.string()}}, names, files, error)) << error;
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(std::string(files[0].bytes.begin(), files[0].bytes.end()), "0123456789");
    EXPECT_EQ(std::string(files[1].bytes.begin(), files[1].bytes.end()), "TITLE");
    EXPECT_FALSE(files[2].present);

    // One byte over the limit. This drive has no read-only folder, so the small title.raw in data
    // cannot be taken in place of the large one.
    writable.write("title.raw", std::string(most_file_size + 1, 'x'));
    EXPECT_FALSE(read_shared_files(pc::Drive{writable.path.string(), {}}, names, files, error));
    EXPECT_NE(error.find("larger than the 1 MiB a machine sends"), std::string::npos) << error;
}

TEST(SharedFiles, TheJoinersCopyIsItsAloneAndGoesWithTheRun) {
    Folder tmp("shared-tmp", false);
    const char* before = std::getenv("TMPDIR");
    ::setenv("TMPDIR", tmp.path.c_str(), 1);
    std::string path;
    {
        // The inner scope ends this object's life before its folder is looked for again, so the
        // path is copied out first.
        PrivateFolder folder;
        std::string error;
        ASSERT_TRUE(folder.make({{"zorvane.kbd", true, {1, 2}}, {"title.raw", false, {}}, {"cube.raw", true, {}}}, error)) << error;
        path = folder.path();
        EXPECT_EQ(fs::path(path).parent_path(), tmp.path);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions, which are the owner's
        // alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(fs::file_size(fs::path(path) / "zorvane.kbd"), 2u);
        EXPECT_FALSE(fs::exists(fs::path(path) / "title.raw"));
        EXPECT_EQ(fs::file_size(fs::path(path) / "cube.raw"), 0u) << "present and empty is not missing";
        // A file that make did not write must go too. The unnamed stream closes at the semicolon,
        // before the folder's destructor runs.
        std::ofstream(fs::path(path) / "written.txt") << "the program wrote this";
    }
    EXPECT_FALSE(fs::exists(path));
    if (before) ::setenv("TMPDIR", before, 1);
    else ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace net
