/*
 * Runs the DOS file calls against real temporary folders and compares three things: what a call
 * returns, the reason dos_extended_error gives, and what the folders hold afterwards. The Dos
 * fixture keeps a machine powered on over a writable folder and a second one for reading, and
 * DosWithVictim adds a folder outside the drive for links to point at. Small helpers turn a call's
 * outcome into one string, so that tables of cases can be compared with ==. They must ask for the
 * reason straight after the failure, since the next failing call replaces it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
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
    // The folders are declared before the machine because its settings take their paths. Members
    // are destroyed in reverse order, so the machine also goes before the folders it uses.
    support::Folder own{"dos-own", false}, data{"dos-data", false};
    PoweredMachine m{pc::Settings{0, pc::Drive{own.path.string(), {data.path.string()}}}};

    std::string content(const char* name) const { return own.read(name); }
    void write(const char* name, const std::string& text) const { own.write(name, text); }
    // fs::permissions replaces the whole mode unless told otherwise, so the file ends as 0444
    // whatever it was before. It follows a link, so given one it would change the file behind it.
    void make_read_only(const fs::path& path) const {
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
};

TEST_F(Dos, AMissingFileFailsToOpenAndItsHandleDoesNothing) {
    const int16_t h = pc::dos_open("missing.raw", pc::access_read_only);
    EXPECT_EQ(h, -1);
    // The buffer starts with known values so that a failed read which wrote into it would show:
    // the first byte must still be 1.
    char buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(pc::dos_read(h, buf, 4), -1);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(pc::dos_seek(h, 0, 0), -1);
    EXPECT_EQ(pc::dos_close(h), -1);
}

TEST_F(Dos, CreateWritesSeekAndReadRawBytes) {
    const int16_t h = pc::dos_create("keys.bin");
    // DOS keeps handles 0 to 4 for the standard devices, so a file's handle is 5 or more.
    ASSERT_GE(h, 5);
    // Line feed, carriage return, Ctrl-Z and zero are the bytes a text mode or a C string would
    // change or stop at. They have to come back as they were written.
    const uint8_t bytes[5] = {10, 13, 26, 0, 0x80};
    EXPECT_EQ(pc::dos_write(h, bytes, 5), 5);
    // Offset 2 from the start leaves three of the five bytes, so the read below asks for 8 and
    // gets 3, the first of them 26.
    EXPECT_EQ(pc::dos_seek(h, 2, 0), 2);
    uint8_t back[8] = {};
    EXPECT_EQ(pc::dos_read(h, back, 8), 3);  // a short read gives what there is
    EXPECT_EQ(back[0], 26);
    EXPECT_EQ(pc::dos_close(h), 0);
    // The length is given because the fourth byte is zero, where a plain C string would end.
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
    // Without write permission no name can be added to the folder. The execute bit stays, since
    // looking up a name in it, as fs::exists does below, needs that bit.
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
    // Being found in the second folder does not by itself make a file read-only: the attribute
    // comes from the file's own permissions, so 0 is expected below.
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
    // A text cell holds the character in its low byte and the colours in its high byte, so the
    // mask leaves the character alone. The cursor of a machine just powered on is at the first
    // cell.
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
    // POSIX rename and unlink ask only for write permission on the folder, not on the file. The
    // refusals below therefore depend on the DOS calls looking at the permissions of b.kbd
    // themselves.
    fs::permissions(own / "b.kbd", fs::perms::owner_read);
    EXPECT_EQ(pc::dos_rename("b.tmp", "b.kbd"), -1);
    EXPECT_EQ(content("b.kbd"), "old");
    EXPECT_EQ(pc::dos_delete("b.tmp"), 0);
    EXPECT_EQ(pc::dos_delete("b.kbd"), -1);
    EXPECT_EQ(pc::dos_delete("none"), -1);
}

// What a call gives: the bytes a read found, "ok" for a change that was made, or -1 and why.
std::string refused() { return std::string("-1 ") + pc::dos_extended_error(); }

// Opens, reads once and closes, so at most the first 64 bytes come back. A failed open gives the
// reason, while a failed read gives an empty string, just as an empty file does.
std::string read_file(const char* name, uint8_t access = pc::access_read_only) {
    const int16_t h = pc::dos_open(name, access);
    if (h < 0) return refused();
    char buf[64];
    const int32_t n = pc::dos_read(h, buf, sizeof buf);
    pc::dos_close(h);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// Only the creation decides the result; what was really written is seen by reading the file or
// listing the folder afterwards. The count is cast to 16 bits, so the text must stay below 64 KiB.
std::string create_file(const char* name, const std::string& text) {
    const int16_t h = pc::dos_create(name);
    if (h < 0) return refused();
    pc::dos_write(h, text.data(), static_cast<uint16_t>(text.size()));
    pc::dos_close(h);
    return "ok";
}

// For calls that return 0 when they succeed. The call is made while the argument is evaluated, so
// nothing comes between it and the reason read here.
std::string done(int16_t result) { return result == 0 ? "ok" : refused(); }

// Everything in a folder: "name=content" for files, "name/" for folders, in name order.
std::string listing(const support::Folder& folder) {
    std::vector<std::string> entries;
    // The iterator gives entries in no fixed order, hence the sort below. is_directory follows
    // links, so a link to a folder is listed as a folder and a link to a file with that file's
    // content.
    for (const auto& e : fs::directory_iterator(folder.path)) {
        const std::string name = e.path().filename().string();
        entries.push_back(e.is_directory() ? name + "/" : name + "=" + folder.read(name));
    }
    std::sort(entries.begin(), entries.end());
    std::string out;
    // The space goes before each entry but the first, so a file a and a folder sub give "a=mine
    // sub/", and an empty folder gives an empty string.
    for (const auto& e : entries) out += (out.empty() ? "" : " ") + e;
    return out;
}

TEST_F(Dos, ReadsSearchTheWritableFolderFirstAndWritesTouchItAlone) {
    using Files = std::vector<std::pair<std::string, std::string>>;
    // One row sets up both folders, makes one call and states its result and both listings
    // afterwards. The calls need no machine passed in, because the pc functions work on the one
    // that is powered on.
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
             // Kept in a variable because the operands of + may be evaluated in either order, and
             // the read must come after the creation.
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
        // The machine stays powered on from case to case, so both folders are emptied and made
        // again at the paths its drive already names.
        for (const support::Folder* f : {&own, &data}) {
            fs::remove_all(f->path);
            fs::create_directory(f->path);
        }
        for (const auto& [name, text] : c.own) {
            // Only the writable folder's list understands a trailing '/'; names for data must be
            // plain files.
            if (name.back() == '/')
                fs::create_directory(own / name);
            else
                own.write(name, text);
        }
        for (const auto& [name, text] : c.data) data.write(name, text);
        // The call has to come before the listings, which show its effect. Creating "a" over an
        // installed one gives "ok", then "a=new" here and "a=installed" still in data.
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
    // This leads out of the folder and back to the file that is really there. A refusal can then
    // only come from the form of the name, not from a missing file.
    const std::string inside = "../" + own.path.filename().string() + "/a";
    // The names that lead to real files are mixed with DOS's own separator, which POSIX takes for
    // an ordinary letter, and with the names of folders and the empty name.
    for (const std::string& name : {inside, std::string("sub/a"), std::string("sub\\a"), (own / "a").string(),
                                    std::string("/etc/passwd"), std::string("."), std::string(".."), std::string()}) {
        const char* n = name.c_str();
        EXPECT_EQ(read_file(n), "-1 Path not found") << name;
        EXPECT_EQ(read_file(n, pc::access_read_write), "-1 Path not found") << name;
        EXPECT_EQ(create_file(n, "x"), "-1 Path not found") << name;
        EXPECT_EQ(done(pc::dos_delete(n)), "-1 Path not found") << name;
        // Rename has two names to check, so each is the bad one in turn. Here "a" exists, which
        // leaves the target as the only reason to refuse.
        EXPECT_EQ(done(pc::dos_rename("a", n)), "-1 Path not found") << name;
        EXPECT_EQ(done(pc::dos_rename(n, "b")), "-1 Path not found") << name;
    }
    // Had one of the renames or deletions gone through, "a" would be missing or a "b" would be
    // here.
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
    // No file was opened under 99. A bad handle sets the reason just as a bad name does.
    EXPECT_EQ(pc::dos_write(99, "x", 1), -1);
    EXPECT_STREQ(pc::dos_extended_error(), "Invalid handle");
    // new.kbd does not exist, so the folder is what refuses, and the reason says so instead of
    // naming the file. The execute bit lets old.kbd still be read below.
    fs::permissions(own.path, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(create_file("new.kbd", "new"), "-1 Folder is read-only");
    EXPECT_EQ(content("old.kbd"), "old");
}

TEST_F(Dos, TheCurrentDirectoryIsTheWritableFolder) {
    char folder[4096];
    ASSERT_TRUE(pc::dos_getcwd(folder, sizeof folder));
    // The temporary folder may be reached through a link, so the expected path is the resolved
    // one.
    EXPECT_EQ(folder, fs::canonical(own.path).string());
    // The length leaves out the terminating zero: a path of 20 characters is refused a buffer of
    // 20 and fits one of 21.
    const std::size_t length = fs::canonical(own.path).string().size();
    EXPECT_FALSE(pc::dos_getcwd(folder, length));  // no room for the terminating zero
    EXPECT_TRUE(pc::dos_getcwd(folder, length + 1));
}

TEST(DosDrive, ByDefaultTheDriveIsTheCurrentDirectory) {
    PoweredMachine m;
    char folder[4096];
    ASSERT_TRUE(pc::dos_getcwd(folder, sizeof folder));
    EXPECT_EQ(folder, fs::current_path().string());
    // The setting itself is the relative ".", while dos_getcwd above gives the full path it stands
    // for.
    EXPECT_EQ(pc::Settings{}.drive.writable, ".");
    EXPECT_TRUE(pc::Settings{}.drive.read_only.empty());
}

// A folder outside the drive, where a planted link points: nothing may ever change in it.
struct DosWithVictim : Dos {
    support::Folder victim{"dos-victim", false};
    DosWithVictim() { victim.write("keys", "old"); }
    // The target need not exist: "none" makes a link to nothing, and "." one to the victim folder
    // itself.
    void link(const char* name, const std::string& target) const {
        fs::create_symlink(victim / target, own / name);
    }
};

TEST_F(DosWithVictim, CreateNewMakesAFileOnlyWhereNothingOfThatNameIs) {
    struct Case {
        const char* what;
        std::function<void(const DosWithVictim&)> plant;
        std::string result, a_after;  // what "a" holds afterwards, when it is a file
    };
    const Case cases[] = {
        {"a new name", [](const DosWithVictim&) {}, "ok", "new"},
        {"a file", [](const DosWithVictim& t) { t.write("a", "mine"); }, "-1 File exists", "mine"},
        {"a folder", [](const DosWithVictim& t) { fs::create_directory(t.own / "a"); }, "-1 File exists", "not a file"},
        {"a link to a file", [](const DosWithVictim& t) { t.link("a", "keys"); }, "-1 File exists", "not a file"},
        {"a link to nothing", [](const DosWithVictim& t) { t.link("a", "none"); }, "-1 File exists", "not a file"},
    };
    for (const Case& c : cases) {
        fs::remove_all(own.path);
        fs::create_directory(own.path);
        c.plant(*this);
        const int16_t h = pc::dos_create_new("a");
        // The reason is taken before the write and the close, so it is the creation's own.
        std::string result = h < 0 ? refused() : "ok";
        if (h >= 0) {
            pc::dos_write(h, "new", 3);
            pc::dos_close(h);
        }
        EXPECT_EQ(result, c.result) << c.what;
        // symlink_status looks at the entry itself. Plain is_regular_file would follow the link to
        // keys and call it a file.
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(own / "a")) ? content("a") : "not a file", c.a_after) << c.what;
        EXPECT_EQ(listing(victim), "keys=old") << c.what;  // nothing made or changed behind a link
    }
    // The mask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    fs::remove_all(own.path);
    fs::create_directory(own.path);
    // Closing -1 gives -1, so this one check covers both the creation and the close.
    ASSERT_GE(pc::dos_close(pc::dos_create_new("b")), 0);
    // With a mask of 022, for example, the file must be 0644.
    EXPECT_EQ(static_cast<mode_t>(fs::status(own / "b").permissions()), 0666 & ~mask);  // as dos_create makes it
    fs::permissions(own.path, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(pc::dos_create_new("c"), -1);
    EXPECT_STREQ(pc::dos_extended_error(), "Folder is read-only");
    // The folder is still read-only, yet the reason given is the name's.
    EXPECT_EQ(pc::dos_create_new("../c"), -1);
    EXPECT_STREQ(pc::dos_extended_error(), "Path not found");
}

TEST_F(Dos, ATemporaryFileHasANewNameOfTheMachinesLettersAndDigits) {
    char first[32], second[32];
    const int16_t a = pc::dos_create_temp("zorvane.", first, sizeof first);
    const int16_t b = pc::dos_create_temp("zorvane.", second, sizeof second);
    ASSERT_GE(a, 5);
    ASSERT_GE(b, 5);
    // Eight characters of prefix and eight new ones make 16, and the terminating zero needs a
    // seventeenth byte.
    const std::regex pattern("zorvane\\.[0-9a-z]{8}");
    EXPECT_TRUE(std::regex_match(first, pattern)) << first;
    EXPECT_TRUE(std::regex_match(second, pattern)) << second;
    EXPECT_STRNE(first, second);
    EXPECT_EQ(pc::dos_write(a, "new", 3), 3);
    EXPECT_EQ(pc::dos_commit(a), 0);
    EXPECT_EQ(pc::dos_close(a), 0);
    EXPECT_EQ(pc::dos_close(b), 0);
    // Exactly two entries, one with the text written and one empty. It runs again at the end,
    // where it finds the files by first and second, so those buffers must still hold the names.
    const auto made = [&] {
        return std::distance(fs::directory_iterator(own.path), fs::directory_iterator()) == 2 &&
               content(first) == "new" && content(second).empty();
    };
    EXPECT_TRUE(made()) << listing(own);
    // Standard output has no file to flush, but committing it still counts as success.
    EXPECT_EQ(pc::dos_commit(pc::dos_stdout), 0);
    EXPECT_EQ(pc::dos_commit(a), -1);  // closed
    EXPECT_STREQ(pc::dos_extended_error(), "Invalid handle");

    // The name and its terminating zero must fit; a prefix is the start of a plain name.
    char small[16] = "untouched";
    // Sixteen bytes is one too few for the 17 that the name needs with its zero.
    EXPECT_EQ(pc::dos_create_temp("zorvane.", small, sizeof small), -1);
    EXPECT_STREQ(small, "untouched");
    EXPECT_EQ(pc::dos_create_temp("sub/", first, sizeof first), -1);
    EXPECT_STREQ(pc::dos_extended_error(), "Path not found");
    fs::permissions(own.path, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(pc::dos_create_temp("zorvane.", first, sizeof first), -1);
    EXPECT_STREQ(pc::dos_extended_error(), "Folder is read-only");
    fs::permissions(own.path, fs::perms::owner_all);
    EXPECT_TRUE(made()) << listing(own);  // the failures made nothing, and left the name alone
}

// Another run's look for left-over files must not take a temporary file that is still being
// written; once it is closed, it is an ordinary file.
TEST_F(Dos, ATemporaryFileIsNotDeletedWhileItIsOpen) {
    char name[32];
    const int16_t h = pc::dos_create_temp("zorvane.", name, sizeof name);
    ASSERT_GE(h, 5);
    // POSIX would let an open file be unlinked, so this refusal rests on the DOS calls knowing
    // which temporary files are still open.
    EXPECT_EQ(done(pc::dos_delete(name)), "-1 Sharing violation");
    EXPECT_TRUE(fs::exists(own / name));
    EXPECT_EQ(pc::dos_close(h), 0);
    EXPECT_EQ(done(pc::dos_delete(name)), "ok");
    EXPECT_EQ(listing(own), "");
}

TEST_F(DosWithVictim, RenameReplacesALinkItselfNeverWhatItPointsTo) {
    struct Case {
        const char* what;
        std::function<void(const DosWithVictim&)> plant;
        std::string result;
        bool replaced;
    };
    const Case cases[] = {
        {"a link to a file", [](const DosWithVictim& t) { t.link("a.kbd", "keys"); }, "ok", true},
        {"a link to a read-only file",
         [](const DosWithVictim& t) {
             t.link("a.kbd", "keys");
             // Rename refuses to replace a read-only file, but here only the file behind the link
             // is read-only. The link is what gets replaced, so the call must succeed.
             t.make_read_only(t.victim / "keys");
         },
         "ok", true},
        {"a link to nothing", [](const DosWithVictim& t) { t.link("a.kbd", "none"); }, "ok", true},
        {"a link to a folder", [](const DosWithVictim& t) { t.link("a.kbd", "."); }, "ok", true},
        {"a folder", [](const DosWithVictim& t) { fs::create_directory(t.own / "a.kbd"); }, "-1 Is a folder", false},
    };
    for (const Case& c : cases) {
        fs::remove_all(own.path);
        fs::create_directory(own.path);
        // The victim folder is not made again between cases, so the write permission taken away by
        // an earlier case is given back here.
        fs::permissions(victim / "keys", fs::perms::owner_all);
        c.plant(*this);
        write("a.tmp", "new");
        EXPECT_EQ(done(pc::dos_rename("a.tmp", "a.kbd")), c.result) << c.what;
        // True only when a real file has taken the name; a link left in place would count as false
        // even if it pointed to a file.
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(own / "a.kbd")), c.replaced) << c.what;
        if (c.replaced) {
            EXPECT_EQ(content("a.kbd"), "new") << c.what;
        }
        EXPECT_EQ(listing(victim), "keys=old") << c.what;
    }
    // A link is not a file to rename: it would move the link, not a file.
    fs::remove_all(own.path);
    fs::create_directory(own.path);
    link("a.tmp", "keys");
    EXPECT_EQ(done(pc::dos_rename("a.tmp", "a.kbd")), "-1 Not a file");
    EXPECT_TRUE(fs::is_symlink(own / "a.tmp"));
    // Looking at the entry itself would also show a link to nothing, which plain fs::exists
    // reports as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(own / "a.kbd")));
}

// "name" for a file, "name/" for a folder, "name!" for a read-only file, or -1 and why.
std::string find_all(const char* pattern, uint8_t attributes = 0) {
    // The same entry goes through the whole search. Each search ends with a failing call, but its
    // reason is returned only if nothing was found; otherwise the names alone are.
    pc::FindEntry entry;
    std::string out;
    for (int16_t r = pc::dos_findfirst(pattern, attributes, &entry); r == 0; r = pc::dos_findnext(&entry)) {
        out += out.empty() ? "" : " ";
        out += entry.name;
        if (entry.attributes & pc::attribute_folder) out += "/";
        if (entry.attributes & pc::attribute_read_only) out += "!";
    }
    return out.empty() ? refused() : out;
}

TEST_F(Dos, FindTellsTheNamesThatMatchAsReadingFindsThem) {
    write("a.kbd", "x");
    write("zorvane.kbd", "mine");
    write("zorvane.abc12345", "");
    write("ro.kbd", "x");
    make_read_only(own / "ro.kbd");
    // The endings from here on have eight characters like the temporary names, so the eight
    // question marks fit them all and what is left out is left out for its kind.
    fs::create_directory(own / "zorvane.folder00");
    // A relative target is resolved from the folder the link is in, so this leads to own's a.kbd.
    fs::create_symlink("a.kbd", own / "zorvane.linkfile");
    fs::create_symlink("none", own / "zorvane.nowhere0");
    fs::create_symlink("/dev/null", own / "zorvane.device00");
    data.write("zorvane.kbd", "installed");
    data.write("zorvane.datadata", "");
    const struct {
        const char* pattern;
        uint8_t attributes;
        std::string found;
    } cases[] = {
        // Not the folder, a link to nothing or a device; a link to a file is that file.
        {"zorvane.????????", 0, "zorvane.abc12345 zorvane.datadata zorvane.linkfile"},
        {"zorvane.????????", pc::attribute_folder, "zorvane.abc12345 zorvane.datadata zorvane.folder00/ zorvane.linkfile"},
        {"*.kbd", 0, "a.kbd ro.kbd! zorvane.kbd"},  // zorvane.kbd once, though both folders hold it
        {"z*a*a", 0, "zorvane.datadata"},
        {"zorvane.*", 0, "zorvane.abc12345 zorvane.datadata zorvane.kbd zorvane.linkfile"},
        {"?.kbd", 0, "a.kbd"},
        {"zorvane.kbd", 0, "zorvane.kbd"},
        {"title.*", 0, "-1 No more files"},
        {"sub/*", 0, "-1 Path not found"},
    };
    // The names come in order across both folders. Each question mark needs a character, so
    // zorvane.kbd does not fit eight of them, and z*a*a needs an a at the end, which only
    // zorvane.datadata has among the names in z.
    for (const auto& c : cases) EXPECT_EQ(find_all(c.pattern, c.attributes), c.found) << c.pattern;
    // Each search starts over; one that is done stays done.
    pc::FindEntry entry;
    ASSERT_EQ(pc::dos_findfirst("*.kbd", 0, &entry), 0);
    // The first search still has ro.kbd and zorvane.kbd to give. The new one matches a.kbd alone,
    // so a further name from findnext would be left over from the old search.
    ASSERT_EQ(pc::dos_findfirst("?.kbd", 0, &entry), 0);
    EXPECT_STREQ(entry.name, "a.kbd");
    EXPECT_EQ(pc::dos_findnext(&entry), -1);
    EXPECT_EQ(pc::dos_findnext(&entry), -1);
    EXPECT_STREQ(pc::dos_extended_error(), "No more files");
}

struct CollectingHost : NullHost {
    std::vector<std::string> lines;
    void diagnostic(const std::string& line) override { lines.push_back(line); }
};

TEST(DosStderr, ReachesTheHostALineAtATime) {
    CollectingHost host;
    pc::run(host, pc::Settings{0}, [] {
        // "one" ends at the line feed and loses its carriage return. "tw" waits until the next
        // write brings "o" and a line feed, giving "two". "three" has no line end and still
        // arrives by the time the run is over.
        pc::dos_write(pc::dos_stderr, "one\r\ntw", 7);
        pc::dos_write(pc::dos_stderr, "o\nthree", 7);
        return 0;
    });
    EXPECT_EQ(host.lines, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(pc::screen().text[0] & 0xFF, ' ');  // nothing on the screen
}

}  // namespace
