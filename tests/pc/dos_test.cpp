#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pc/pc.h"
#include "support/null_host.h"

namespace fs = std::filesystem;

namespace {

struct Dos : ::testing::Test {
    PoweredMachine m;
    fs::path old_dir, dir;
    void SetUp() override {
        old_dir = fs::current_path();
        dir = fs::temp_directory_path() / ("zrv-dos-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(old_dir);
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    static std::string content(const char* name) {
        std::ifstream f(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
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
    { std::ofstream("old.kbd") << "0123456789"; }
    fs::permissions("old.kbd", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(pc::dos_create("old.kbd"), -1);
    EXPECT_EQ(content("old.kbd"), "0123456789");
    EXPECT_GE(pc::dos_open("old.kbd", pc::access_read_only), 5);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(pc::dos_create("new.kbd"), -1);
    EXPECT_FALSE(fs::exists("new.kbd"));
}

TEST_F(Dos, AFolderIsNotAFile) {
    fs::create_directory("title.raw");
    EXPECT_EQ(pc::dos_open("title.raw", pc::access_read_only), -1);
}

TEST_F(Dos, AttributesTellFoldersAndReadOnlyFiles) {
    fs::create_directory("title.raw");
    { std::ofstream("cube.raw") << "x"; }
    { std::ofstream("old.kbd") << "0123456789"; }
    fs::permissions("old.kbd", fs::perms::owner_read);
    EXPECT_EQ(pc::dos_get_attributes("title.raw"), pc::attribute_folder);
    EXPECT_EQ(pc::dos_get_attributes("cube.raw"), 0);
    EXPECT_EQ(pc::dos_get_attributes("old.kbd"), pc::attribute_read_only);
    EXPECT_EQ(pc::dos_get_attributes("missing.raw"), -1);
}

TEST_F(Dos, StandardOutputPrintsAtTheCursor) {
    EXPECT_EQ(pc::dos_write(pc::dos_stdout, "hi", 2), 2);
    EXPECT_EQ(pc::screen().text[0] & 0xFF, 'h');
    EXPECT_EQ(pc::screen().text[1] & 0xFF, 'i');
}

}  // namespace

namespace {

struct CollectingHost : NullHost {
    std::vector<std::string> lines;
    void diagnostic(const std::string& line) override { lines.push_back(line); }
};

TEST_F(Dos, RenameReplacesAWritableFileButNotAReadOnlyOne) {
    { std::ofstream("a.tmp") << "new"; }
    { std::ofstream("a.kbd") << "old"; }
    EXPECT_EQ(pc::dos_rename("a.tmp", "a.kbd"), 0);
    EXPECT_EQ(content("a.kbd"), "new");
    EXPECT_FALSE(fs::exists("a.tmp"));
    { std::ofstream("b.tmp") << "new"; }
    { std::ofstream("b.kbd") << "old"; }
    fs::permissions("b.kbd", fs::perms::owner_read);
    EXPECT_EQ(pc::dos_rename("b.tmp", "b.kbd"), -1);
    EXPECT_EQ(content("b.kbd"), "old");
    EXPECT_EQ(pc::dos_delete("b.tmp"), 0);
    EXPECT_EQ(pc::dos_delete("b.kbd"), -1);
    EXPECT_EQ(pc::dos_delete("none"), -1);
}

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
