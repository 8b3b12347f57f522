#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pc/pc.h"
#include "support/folder.h"
#include "support/null_host.h"

namespace fs = std::filesystem;

namespace {

// A machine on a drive of two folders: its own, writable, and a read-only one searched after it.
struct Dos : ::testing::Test {
    support::Folder own{"dos-own", false}, data{"dos-data", false};
    PoweredMachine m{pc::Settings{0, pc::Drive{own.path.string(), {data.path.string()}}}};

    std::string content(const char* name) const { return own.read(name); }
    void write(const char* name, const std::string& text) const { own.write(name, text); }
    void make_read_only(const fs::path& path) const {
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
};

TEST_F(Dos, AMissingFileFailsToOpenAndItsHandleDoesNothing) {
    const int16_t h = pc::dos_open("missing.raw", pc::access_read_only);
    EXPECT_EQ(h, -1);
    char buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(pc::dos_read(h, buf, 4), -1);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(pc::dos_seek(h, 0, 0), -1);
    EXPECT_EQ(pc::dos_close(h), -1);
}

TEST_F(Dos, CreateWritesSeekAndReadRawBytes) {
    const int16_t h = pc::dos_create("keys.bin");
    ASSERT_GE(h, 5);
    const uint8_t bytes[5] = {10, 13, 26, 0, 0x80};
    EXPECT_EQ(pc::dos_write(h, bytes, 5), 5);
    EXPECT_EQ(pc::dos_seek(h, 2, 0), 2);
    uint8_t back[8] = {};
    EXPECT_EQ(pc::dos_read(h, back, 8), 3);  // a short read gives what there is
    EXPECT_EQ(back[0], 26);
    EXPECT_EQ(pc::dos_close(h), 0);
    EXPECT_EQ(content("keys.bin"), std::string("\x0a\x0d\x1a\x00\x80", 5));
    // Creating again empties the file.
    const int16_t again = pc::dos_create("keys.bin");
    EXPECT_EQ(pc::dos_close(again), 0);
    EXPECT_EQ(content("keys.bin"), "");
}

TEST_F(Dos, ReadOnlyFilesAndFoldersRefuseCreation) {
    write("old.kbd", "0123456789");
    make_read_only(own / "old.kbd");
    EXPECT_EQ(pc::dos_create("old.kbd"), -1);
    EXPECT_EQ(content("old.kbd"), "0123456789");
    EXPECT_GE(pc::dos_open("old.kbd", pc::access_read_only), 5);
    fs::permissions(own.path, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(pc::dos_create("new.kbd"), -1);
    EXPECT_FALSE(fs::exists(own / "new.kbd"));
}

TEST_F(Dos, AFolderIsNotAFile) {
    fs::create_directory(own / "title.raw");
    EXPECT_EQ(pc::dos_open("title.raw", pc::access_read_only), -1);
}

TEST_F(Dos, AttributesTellFoldersAndReadOnlyFilesWhereReadingFindsThem) {
    fs::create_directory(own / "title.raw");
    write("cube.raw", "x");
    write("old.kbd", "0123456789");
    make_read_only(own / "old.kbd");
    data.write("zorvane.kbd", "0123456789");
    EXPECT_EQ(pc::dos_get_attributes("title.raw"), pc::attribute_folder);
    EXPECT_EQ(pc::dos_get_attributes("cube.raw"), 0);
    EXPECT_EQ(pc::dos_get_attributes("old.kbd"), pc::attribute_read_only);
    EXPECT_EQ(pc::dos_get_attributes("zorvane.kbd"), 0);  // in the read-only folder
    EXPECT_EQ(pc::dos_get_attributes("missing.raw"), -1);
    EXPECT_EQ(pc::dos_get_attributes("../cube.raw"), -1);
}

TEST_F(Dos, StandardOutputPrintsAtTheCursor) {
    EXPECT_EQ(pc::dos_write(pc::dos_stdout, "hi", 2), 2);
    EXPECT_EQ(pc::screen().text[0] & 0xFF, 'h');
    EXPECT_EQ(pc::screen().text[1] & 0xFF, 'i');
}

TEST_F(Dos, RenameReplacesAWritableFileButNotAReadOnlyOne) {
    write("a.tmp", "new");
    write("a.kbd", "old");
    EXPECT_EQ(pc::dos_rename("a.tmp", "a.kbd"), 0);
    EXPECT_EQ(content("a.kbd"), "new");
    EXPECT_FALSE(fs::exists(own / "a.tmp"));
    write("b.tmp", "new");
    write("b.kbd", "old");
    fs::permissions(own / "b.kbd", fs::perms::owner_read);
    EXPECT_EQ(pc::dos_rename("b.tmp", "b.kbd"), -1);
    EXPECT_EQ(content("b.kbd"), "old");
    EXPECT_EQ(pc::dos_delete("b.tmp"), 0);
    EXPECT_EQ(pc::dos_delete("b.kbd"), -1);
    EXPECT_EQ(pc::dos_delete("none"), -1);
}

// What a call gives: the bytes a read found, "ok" for a change that was made, or -1 and why.
std::string refused() { return std::string("-1 ") + pc::dos_extended_error(); }

std::string read_file(const char* name, uint8_t access = pc::access_read_only) {
    const int16_t h = pc::dos_open(name, access);
    if (h < 0) return refused();
    char buf[64];
    const int32_t n = pc::dos_read(h, buf, sizeof buf);
    pc::dos_close(h);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string create_file(const char* name, const std::string& text) {
    const int16_t h = pc::dos_create(name);
    if (h < 0) return refused();
    pc::dos_write(h, text.data(), static_cast<uint16_t>(text.size()));
    pc::dos_close(h);
    return "ok";
}

std::string done(int16_t result) { return result == 0 ? "ok" : refused(); }

// Everything in a folder: "name=content" for files, "name/" for folders, in name order.
std::string listing(const support::Folder& folder) {
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(folder.path)) {
        const std::string name = e.path().filename().string();
        entries.push_back(e.is_directory() ? name + "/" : name + "=" + folder.read(name));
    }
    std::sort(entries.begin(), entries.end());
    std::string out;
    for (const auto& e : entries) out += (out.empty() ? "" : " ") + e;
    return out;
}

TEST_F(Dos, ReadsSearchTheWritableFolderFirstAndWritesTouchItAlone) {
    using Files = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        Files own, data;  // a name ending in '/' is a folder
        std::function<std::string()> call;
        std::string result, own_after, data_after;
    };
    const Case cases[] = {
        {"a read finds the writable folder's file first", {{"a", "mine"}}, {{"a", "installed"}},
         [] { return read_file("a"); }, "mine", "a=mine", "a=installed"},
        {"else the read-only folder's", {}, {{"a", "installed"}}, [] { return read_file("a"); }, "installed", "",
         "a=installed"},
        {"a folder of that name is passed over", {{"a/", ""}}, {{"a", "installed"}},
         [] { return read_file("a"); }, "installed", "a/", "a=installed"},
        {"opened for writing, only the writable folder has it", {}, {{"a", "installed"}},
         [] { return read_file("a", pc::access_read_write); }, "-1 No such file or directory", "", "a=installed"},
        {"create makes the file in the writable folder", {}, {{"a", "installed"}},
         [] { return create_file("a", "new"); }, "ok", "a=new", "a=installed"},
        {"and a read finds it there afterwards", {}, {{"a", "installed"}},
         [] {
             const std::string created = create_file("a", "new");
             return created + " " + read_file("a");
         },
         "ok new", "a=new", "a=installed"},
        {"delete leaves the read-only folder alone", {}, {{"a", "installed"}},
         [] { return done(pc::dos_delete("a")); }, "-1 No such file or directory", "", "a=installed"},
        {"rename does not take a read-only folder's file", {}, {{"a", "installed"}},
         [] { return done(pc::dos_rename("a", "b")); }, "-1 No such file or directory", "", "a=installed"},
        {"rename over a name the read-only folder has", {{"b", "mine"}}, {{"a", "installed"}},
         [] { return done(pc::dos_rename("b", "a")); }, "ok", "a=mine", "a=installed"},
    };
    for (const Case& c : cases) {
        for (const support::Folder* f : {&own, &data}) {
            fs::remove_all(f->path);
            fs::create_directory(f->path);
        }
        for (const auto& [name, text] : c.own) {
            if (name.back() == '/')
                fs::create_directory(own / name);
            else
                own.write(name, text);
        }
        for (const auto& [name, text] : c.data) data.write(name, text);
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_EQ(listing(own), c.own_after) << c.what;
        EXPECT_EQ(listing(data), c.data_after) << c.what;
    }
}

// The drive is one folder without subfolders: a name with a folder in it is not found, and no
// name reaches outside the drive's folders.
TEST_F(Dos, ANameWithAFolderInItIsRefused) {
    write("a", "mine");
    fs::create_directory(own / "sub");
    own.write("sub/a", "deeper");
    const std::string inside = "../" + own.path.filename().string() + "/a";
    for (const std::string& name : {inside, std::string("sub/a"), std::string("sub\\a"), (own / "a").string(),
                                    std::string("/etc/passwd"), std::string("."), std::string(".."), std::string()}) {
        const char* n = name.c_str();
        EXPECT_EQ(read_file(n), "-1 Path not found") << name;
        EXPECT_EQ(read_file(n, pc::access_read_write), "-1 Path not found") << name;
        EXPECT_EQ(create_file(n, "x"), "-1 Path not found") << name;
        EXPECT_EQ(done(pc::dos_delete(n)), "-1 Path not found") << name;
        EXPECT_EQ(done(pc::dos_rename("a", n)), "-1 Path not found") << name;
        EXPECT_EQ(done(pc::dos_rename(n, "b")), "-1 Path not found") << name;
    }
    EXPECT_EQ(listing(own), "a=mine sub/");
    EXPECT_EQ(own.read("sub/a"), "deeper");
}

TEST_F(Dos, TheExtendedErrorSaysWhyTheLastFailedCallFailed) {
    write("old.kbd", "old");
    make_read_only(own / "old.kbd");
    fs::create_directory(own / "sub");
    EXPECT_STREQ(pc::dos_extended_error(), "");  // nothing has failed yet
    EXPECT_EQ(read_file("none"), "-1 No such file or directory");
    EXPECT_EQ(read_file("old.kbd"), "old");  // a call that succeeds leaves the reason
    EXPECT_STREQ(pc::dos_extended_error(), "No such file or directory");
    EXPECT_EQ(read_file("sub"), "-1 Is a folder");
    EXPECT_EQ(read_file("sub", pc::access_read_write), "-1 Is a folder");
    EXPECT_EQ(read_file("old.kbd", pc::access_read_write), "-1 File is read-only");
    EXPECT_EQ(create_file("old.kbd", "new"), "-1 File is read-only");
    EXPECT_EQ(done(pc::dos_delete("old.kbd")), "-1 File is read-only");
    write("new.tmp", "new");
    EXPECT_EQ(done(pc::dos_rename("new.tmp", "old.kbd")), "-1 File is read-only");
    EXPECT_EQ(pc::dos_write(99, "x", 1), -1);
    EXPECT_STREQ(pc::dos_extended_error(), "Invalid handle");
    fs::permissions(own.path, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(create_file("new.kbd", "new"), "-1 Folder is read-only");
    EXPECT_EQ(content("old.kbd"), "old");
}

TEST_F(Dos, TheCurrentDirectoryIsTheWritableFolder) {
    char folder[4096];
    ASSERT_TRUE(pc::dos_getcwd(folder, sizeof folder));
    EXPECT_EQ(folder, fs::canonical(own.path).string());
    const std::size_t length = fs::canonical(own.path).string().size();
    EXPECT_FALSE(pc::dos_getcwd(folder, length));  // no room for the terminating zero
    EXPECT_TRUE(pc::dos_getcwd(folder, length + 1));
}

TEST(DosDrive, ByDefaultTheDriveIsTheCurrentDirectory) {
    PoweredMachine m;
    char folder[4096];
    ASSERT_TRUE(pc::dos_getcwd(folder, sizeof folder));
    EXPECT_EQ(folder, fs::current_path().string());
    EXPECT_EQ(pc::Settings{}.drive.writable, ".");
    EXPECT_TRUE(pc::Settings{}.drive.read_only.empty());
}

struct CollectingHost : NullHost {
    std::vector<std::string> lines;
    void diagnostic(const std::string& line) override { lines.push_back(line); }
};

TEST(DosStderr, ReachesTheHostALineAtATime) {
    CollectingHost host;
    pc::run(host, pc::Settings{0}, [] {
        pc::dos_write(pc::dos_stderr, "one\r\ntw", 7);
        pc::dos_write(pc::dos_stderr, "o\nthree", 7);
        return 0;
    });
    EXPECT_EQ(host.lines, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(pc::screen().text[0] & 0xFF, ' ');  // nothing on the screen
}

}  // namespace
