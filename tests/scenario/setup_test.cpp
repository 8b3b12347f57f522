#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using scenario::Folder;
namespace fs = std::filesystem;

// A tap of each key, one a second from 1000 ms on: the first prompt is armed at 500 ms, and each
// prompt's half second ends well before the next tap.
std::string taps(const std::vector<std::string>& keys, int first = 1000) {
    std::ostringstream s;
    int t = first;
    for (const auto& k : keys) {
        s << t << " down " << k << "\n" << t + 100 << " up " << k << "\n";
        t += 1000;
    }
    return s.str();
}

const std::vector<std::string> ten_keys = {"W", "A", "D", "S", "LShift", "I", "J", "L", "K", "RShift"};
const std::string ten_codes = std::string("\x11\x1e\x20\x1f\x2a\x17\x24\x26\x25\x36", 10);

struct SetupRun {
    scenario::Result result;
    std::vector<std::string> screen;  // the 25 rows of the final text screen
    std::string file;                 // zorvane.kbd afterwards
    bool file_exists = false;
};

SetupRun run_setup(Folder& f, const std::string& script) {
    f.write("keys.txt", script);
    SetupRun s;
    s.result = scenario::run(f, "zrvsetup", {"--headless", "--input", (f / "keys.txt").string(), "--text-out",
                                             (f / "screen.txt").string()});
    std::istringstream lines(f.read("screen.txt"));
    for (std::string line; std::getline(lines, line);) s.screen.push_back(line);
    s.file_exists = fs::exists(f / "zorvane.kbd");
    s.file = f.read("zorvane.kbd");
    return s;
}

// The rows behind each prompt, from "Turbo boost:" of player 1 to "Fire shell:" of player 2.
std::vector<std::string> prompt_rows(const SetupRun& s) {
    std::vector<std::string> rows;
    for (const auto& line : s.screen)
        if (line.find(':') != std::string::npos) rows.push_back(line);
    return rows;
}

TEST(Setup, OneTapPerPromptShowsEachCodeListsThemAndWritesTheFile) {
    Folder f("setup-taps", false);
    const SetupRun s = run_setup(f, taps(ten_keys));
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const std::vector<std::string> expected = {
        "Player 1", "--------", "Turbo boost:17", "Turn left:30", "Turn right:32", "Charge shell:31",
        "Fire shell:42", "", "Player 2", "--------", "Turbo boost:23", "Turn left:36", "Turn right:38",
        "Charge shell:37", "Fire shell:54", "17", "30", "32", "31", "42", "23", "36", "38", "37", "54"};
    EXPECT_EQ(s.screen, expected);
    EXPECT_EQ(s.file, ten_codes);
    // The final screen stays readable in the terminal: its non-blank rows on standard output.
    EXPECT_NE(s.result.out.find("Turbo boost:17\nTurn left:30\n"), std::string::npos) << s.result.out;
    EXPECT_EQ(s.result.out.substr(s.result.out.size() - 3), "54\n");
}

// The keys go to the folder --data-dir names; a relative one is taken from the current directory.
TEST(Setup, WritesTheKeysToTheDataFolder) {
    Folder f("setup-data-dir", false);
    fs::create_directory(f / "mine");
    f.write("keys.txt", taps(ten_keys));
    const scenario::Result r = scenario::run(f, "zrvsetup", {"--headless", "--input", "keys.txt", "--data-dir", "mine"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(f.read("mine/zorvane.kbd"), ten_codes);
    EXPECT_FALSE(fs::exists(f / "zorvane.kbd"));
    EXPECT_FALSE(fs::exists(f / "mine/zorvane.$$$"));
}

TEST(Setup, TheStartIsTitledAndTheFirstPromptWaits) {
    Folder f("setup-start", false);
    f.write("keys.txt", "");
    scenario::run(f, "zrvsetup", {"--headless", "--input", (f / "keys.txt").string(), "--text-out",
                                  (f / "screen.txt").string()});
    const std::string start = "\nZorvane keys setup\n-------------------\n\nWait... initializing\n\nPlayer 1\n"
                              "--------\nTurbo boost:\n";
    EXPECT_EQ(f.read("screen.txt").substr(0, start.size()), start);
    EXPECT_FALSE(fs::exists(f / "zorvane.kbd"));  // a run ended early writes nothing
}

struct CaptureCase {
    const char* what;
    std::string script;
    std::vector<std::string> rows;  // behind the prompts, the first ones
    std::string file_start;
};

TEST(Setup, CaptureTimings) {
    const CaptureCase cases[] = {
        {"a key held past its half second is stored in its own slot, shown behind the next prompt",
         "1000 down W\n1700 up W\n" + taps({"A", "D", "S", "LShift", "I", "J", "L", "K", "RShift"}, 2000),
         {"Turbo boost:", "Turn left:1730", "Turn right:32"},
         "\x11\x1e\x20"},
        {"a key held into the next prompts, repeating, is stored once and ends no other wait",
         "1000 down W\n1500 down W\n1533 down W\n1566 down W\n1600 down W\n2050 up W\n" +
             taps({"A", "D", "S", "F", "I", "J", "L", "K", "H"}, 3000),
         {"Turbo boost:", "Turn left:1730", "Turn right:32"},
         "\x11\x1e\x20\x1f\x21\x17\x24\x26\x25\x23"},
        {"two keys released within one half second are both stored",
         "1000 down W\n1100 down A\n1200 up W\n1300 up A\n" +
             taps({"D", "S", "LShift", "I", "J", "L", "K", "RShift", "Space"}, 2000),
         {"Turbo boost:1730", "Turn left:32", "Turn right:31"},
         "\x11\x1e\x20\x1f"},
        {"a grey cursor key stores its own code, not its prefixes",
         taps({"Up", "A", "D", "S", "LShift", "I", "J", "L", "K", "RShift"}),
         {"Turbo boost:72", "Turn left:30"},
         "\x48\x1e"},
        {"a key's make and break handed in at the same moment are still a press and a release",
         "1000 down W\n1000 up W\n" + taps({"A", "D", "S", "LShift", "I", "J", "L", "K", "RShift"}, 2000),
         {"Turbo boost:17", "Turn left:30"},
         "\x11\x1e"},
        {"Esc is caught as code 1",
         taps({"Esc", "A", "D", "S", "LShift", "I", "J", "L", "K", "RShift"}),
         {"Turbo boost:1"},
         "\x01\x1e"},
    };
    for (const auto& c : cases) {
        Folder f("setup-timing", false);
        const SetupRun s = run_setup(f, c.script);
        EXPECT_EQ(s.result.status, 0) << c.what << "\n" << s.result.err;
        const auto rows = prompt_rows(s);
        ASSERT_GE(rows.size(), c.rows.size()) << c.what;
        for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(rows[i], c.rows[i]) << c.what;
        EXPECT_EQ(s.file.size(), 10u) << c.what;
        EXPECT_EQ(s.file.substr(0, std::string(c.file_start).size()), c.file_start) << c.what;
    }
}

TEST(Setup, TheReadmeKeysForPlayerTwoFillOneSlotEach) {
    Folder f("setup-grey", false);
    const SetupRun s = run_setup(f, taps({"W", "A", "D", "S", "LShift", "Up", "Left", "Right", "Down", "RShift"}));
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(s.file, std::string("\x11\x1e\x20\x1f\x2a\x48\x4b\x4d\x50\x36", 10));
    const auto rows = prompt_rows(s);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 5, rows.end()),
              (std::vector<std::string>{"Turbo boost:72", "Turn left:75", "Turn right:77", "Charge shell:80",
                                        "Fire shell:54"}));
    ASSERT_GE(s.screen.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(s.screen.end() - 5, s.screen.end()),
              (std::vector<std::string>{"72", "75", "77", "80", "54"}));
}

TEST(Setup, MoreThanTenCodesAreNeverStoredPastTheTable) {
    Folder f("setup-many", false);
    // Two keys released within every prompt's half second: twenty breaks in all.
    std::ostringstream script;
    const char* pairs[][2] = {{"Q", "W"}, {"E", "R"}, {"T", "Y"}, {"U", "I"}, {"O", "P"},
                              {"A", "S"}, {"D", "F"}, {"G", "H"}, {"J", "K"}, {"L", "Z"}};
    int t = 1000;
    for (const auto& p : pairs) {
        script << t << " down " << p[0] << "\n" << t + 50 << " down " << p[1] << "\n"
               << t + 100 << " up " << p[0] << "\n" << t + 150 << " up " << p[1] << "\n";
        t += 1000;
    }
    const SetupRun s = run_setup(f, script.str());
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(s.file, std::string("\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19", 10));
}

TEST(Setup, AnExistingFileIsReplacedWithExactlyTenRawBytes) {
    Folder f("setup-replace", false);
    f.write("zorvane.kbd", std::string(25, 'x'));
    // Codes 10 and 13 ("9" and "=") are ordinary values, not line ends.
    const SetupRun s = run_setup(f, taps({"9", "Equals", "D", "S", "LShift", "I", "J", "L", "K", "RShift"}));
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(s.file, std::string("\x0a\x0d\x20\x1f\x2a\x17\x24\x26\x25\x36", 10));
}

TEST(Setup, KeysThatCannotBeSavedAreSaidSoAndTheOldFileStays) {
    {
        Folder f("setup-readonly-file", false);
        f.write("zorvane.kbd", "0123456789");
        fs::permissions(f / "zorvane.kbd", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const SetupRun s = run_setup(f, taps(ten_keys));
        EXPECT_NE(s.result.status, 0);
        EXPECT_EQ(s.file, "0123456789");
        ASSERT_FALSE(s.screen.empty());
        EXPECT_EQ(s.screen.back(), "The keys could not be saved to zorvane.kbd");
        EXPECT_EQ(s.screen[s.screen.size() - 2], "54");  // the listing is still shown
        EXPECT_EQ(s.result.err, "zrvsetup: the keys could not be saved to zorvane.kbd in " +
                                    fs::canonical(f.path).string() + ": File is read-only\n");
        EXPECT_FALSE(fs::exists(f / "zorvane.$$$"));
    }
    {
        Folder f("setup-readonly-folder", false);
        f.write("keys.txt", taps(ten_keys));
        fs::permissions(f.path, fs::perms::owner_read | fs::perms::owner_exec);
        const auto r = scenario::run(f, "zrvsetup", {"--headless", "--input", (f / "keys.txt").string()});
        fs::permissions(f.path, fs::perms::owner_all);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err, "zrvsetup: the keys could not be saved to zorvane.kbd in " + fs::canonical(f.path).string() +
                             ": Folder is read-only\n");
        EXPECT_FALSE(fs::exists(f / "zorvane.kbd"));
    }
    {
        // A full disk: no file may grow. Standard output goes through a pipe, which the limit spares.
        Folder f("setup-full", false);
        f.write("zorvane.kbd", "0123456789");
        f.write("keys.txt", taps(ten_keys));
        const std::string cmd = "cd " + scenario::quote(f.path.string()) + " && (trap '' XFSZ; ulimit -f 0; exec " +
                                scenario::quote((fs::path(ZRV_RUN_DIR) / "zrvsetup").string()) +
                                " --headless --input keys.txt 2>&1) | cat > out.txt";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_NE(f.read("out.txt").find("The keys could not be saved to zorvane.kbd"), std::string::npos)
            << f.read("out.txt");
        EXPECT_NE(f.read("out.txt").find("zrvsetup: the keys could not be saved to zorvane.kbd in " +
                                         fs::canonical(f.path).string() + ": File too large\n"),
                  std::string::npos)
            << f.read("out.txt");
        EXPECT_EQ(f.read("zorvane.kbd"), "0123456789");
        EXPECT_FALSE(fs::exists(f / "zorvane.$$$"));
    }
}

}  // namespace
