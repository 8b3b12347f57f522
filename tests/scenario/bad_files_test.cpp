// Data files of the wrong kind or size: each program says so in one line on stderr, and does
// with the file what it always does.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace {

using scenario::Folder;
namespace fs = std::filesystem;

constexpr const char* folder_marker = "<folder>";
constexpr const char* fifo_marker = "<fifo>";  // a named pipe, which nobody ever writes to

struct BadFile {
    const char* program;
    const char* file;
    const char* content;  // folder_marker, fifo_marker: a folder, a named pipe of that name;
                          // nullptr: no such file; "": `size` bytes of 7
    std::size_t size;     // bytes of `content` to write
    std::string said;     // stderr, with <F> for the folder the program ran in
    int status;
    int frames;  // screen copies the run makes
};

std::string with_folder(std::string text, const fs::path& folder) {
    for (std::size_t at; (at = text.find("<F>")) != std::string::npos;) text.replace(at, 3, folder.string());
    return text;
}

TEST(BadFiles, EachIsSaidInOneLineAndChangesNothing) {
    const std::string no_steering = ": no key will steer a ship until zrvsetup has written it\n";
    const BadFile cases[] = {
        {"zorvane", "zorvane.kbd", nullptr, 0, "zorvane: zorvane.kbd is missing in <F>" + no_steering, 0, 1},
        {"zorvane", "zorvane.kbd", "", 0, "zorvane: zorvane.kbd has 0 bytes, not 10" + no_steering, 0, 1},
        {"zorvane", "zorvane.kbd", folder_marker, 0,
         "zorvane: zorvane.kbd in <F> is a folder, not a file" + no_steering, 0, 1},
        {"zorvane", "zorvane.kbd", "\x11\x1e\x20\x1f", 4,
         "zorvane: zorvane.kbd has 4 bytes, not 10: player 1's fire and player 2's turbo, turn left, turn right, "
         "charge and fire have no key\n", 0, 1},
        {"zorvane", "zorvane.kbd", "\x11\x1e\x20\x1f\x2a\x48\x4b\x4d\x50", 9,
         "zorvane: zorvane.kbd has 9 bytes, not 10: player 2's fire has no key\n", 0, 1},
        {"zorvane", "zorvane.kbd", "0123456789ABCDEFGHIJKLMNO", 25,
         "zorvane: zorvane.kbd has 25 bytes, not 10: only the first 10 count\n", 0, 1},
        // codes that no key has: 0, or 0x80 and above
        {"zorvane", "zorvane.kbd", "\x11\x1e\x20\x1f\x2a\x48\x4b\x4d\x50\x00", 10,
         "zorvane: zorvane.kbd gives player 2's fire a code that no key has (0, or 0x80 and above): it never happens\n",
         0, 1},
        {"zorvane", "zorvane.kbd", "\x11\x9e\x20\x1f\x2a\x48\x4b\xcd\x50\xff", 10,
         "zorvane: zorvane.kbd gives player 1's turn left and player 2's turn right and fire codes that no key has (0, "
         "or 0x80 and above): they never happen\n", 0, 1},
        {"zorvane", "zorvane.kbd", "\x80\x1e\x20\x1f", 4,
         "zorvane: zorvane.kbd has 4 bytes, not 10: player 1's fire and player 2's turbo, turn left, turn right, "
         "charge and fire have no key\nzorvane: zorvane.kbd gives player 1's turbo a code that no key has (0, or 0x80 "
         "and above): it never happens\n", 0, 1},
        // a named pipe is looked at, never opened to wait for a writer
        {"zorvane", "zorvane.kbd", fifo_marker, 0,
         "zorvane: zorvane.kbd in <F> is not a file (a named pipe or a device)" + no_steering, 0, 1},
        {"zorvane", "title.raw", fifo_marker, 0, "zorvane: title.raw in <F> is not a file (a named pipe or a device)\n",
         1, 0},
        {"zrvintro", "cube.raw", fifo_marker, 0,
         "zrvintro: cube.raw in <F> is not a file (a named pipe or a device): the cube turns with empty faces\n", 0,
         365},
        {"zorvane", "title.raw", "title", 5, "zorvane: title.raw has 5 bytes, not 64000: the rest of the picture is black\n",
         0, 1},
        {"zorvane", "title.raw", "", 64001, "zorvane: title.raw has 64001 bytes, not 64000: only the first 64000 are shown\n",
         0, 1},
        {"zorvane", "title.raw", folder_marker, 0, "zorvane: title.raw in <F> is a folder, not a file\n", 1, 0},
        {"zorvane", "title.raw", nullptr, 0, "zorvane: title.raw is missing in <F>\n", 1, 0},
        {"zrvintro", "cube.raw", nullptr, 0, "zrvintro: cube.raw is missing in <F>: the cube turns with empty faces\n",
         0, 365},
        {"zrvintro", "cube.raw", folder_marker, 0,
         "zrvintro: cube.raw in <F> is a folder, not a file: the cube turns with empty faces\n", 0, 365},
        {"zrvintro", "cube.raw", "", 2500,
         "zrvintro: cube.raw has 2500 bytes, not 12500 (five 50x50 pictures): the pictures past its end are "
         "incomplete\n", 0, 365},
        {"zrvintro", "cube.raw", "", 20000,
         "zrvintro: cube.raw has 20000 bytes, not 12500 (five 50x50 pictures): the rest is not shown\n", 0, 365},
        {"zrvintro", "cube.raw", "", 15000, "", 0, 365},  // six pictures: all the intro reads
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.program) + " with " + c.file + " of " + std::to_string(c.size) + " bytes";
        Folder f("bad-files");
        fs::remove(f / c.file);
        if (c.content == folder_marker)
            fs::create_directory(f / c.file);
        else if (c.content == fifo_marker)
            ASSERT_EQ(::mkfifo((f / c.file).c_str(), 0600), 0);
        else if (c.content)
            f.write(c.file, *c.content ? std::string(c.content, c.size) : std::string(c.size, '\x07'));
        f.write("keys.txt", "1200 down X\n1300 up X\n");
        // A program that waits for ever is ended, and fails the case.
        const auto r = scenario::run(f, c.program, {"--headless", "--input", "keys.txt", "--shots", "shots"}, "timeout 60");
        EXPECT_EQ(r.err, with_folder(c.said, fs::canonical(f.path))) << what;
        EXPECT_EQ(r.status, c.status) << what;
        const auto shot = [&](int n) {
            char name[32];
            std::snprintf(name, sizeof name, "shots/frame-%06d.png", n);
            return fs::exists(f / name);
        };
        EXPECT_TRUE(c.frames == 0 || shot(c.frames)) << what;
        EXPECT_FALSE(shot(c.frames + 1)) << what;
    }
}

}  // namespace
