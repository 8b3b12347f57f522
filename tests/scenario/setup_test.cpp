#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <regex>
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

// The temporary files of new keys a run left in a folder: "zorvane." and eight letters or digits.
std::vector<std::string> new_key_files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && !e.is_symlink() && std::regex_match(name, std::regex("zorvane\\.[0-9a-z]{8}")))
            names.push_back(name);
    }
    return names;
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
    EXPECT_EQ(new_key_files(f / "mine"), std::vector<std::string>{});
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
        EXPECT_EQ(new_key_files(f.path), std::vector<std::string>{});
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
        EXPECT_EQ(new_key_files(f.path), std::vector<std::string>{});
    }
}

// ---- Saving safely ------------------------------------------------------------------------------

const std::string old_keys = "0123456789";
const std::vector<std::string> other_keys = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"};
const std::string other_codes = "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19";

// zrvsetup with a fault in its file calls (see support/file_faults.cpp), taking its keys from
// keys.txt and leaving its screen in screen.txt.
scenario::Result run_setup_with_fault(const Folder& f, const std::string& fault) {
    return scenario::run(f, ZRV_SETUP_FAULTS, {"--headless", "--input", "keys.txt", "--text-out", "screen.txt"},
                         "ZRV_FAULT=" + scenario::quote(fault));
}

bool killed(const scenario::Result& r) { return r.status == -1 || r.status == 128 + SIGKILL; }

// A run killed at each step of a save leaves the old keys or the new ones, never less, and the
// next save clears away what it left behind.
TEST(SetupSave, KilledAtAnyStepLeavesTheOldKeysOrTheNewOnesWhole) {
    const struct {
        const char* fault;
        std::string kbd;   // zorvane.kbd afterwards
        const char* left;  // what the temporary file left behind holds; null for none
    } cases[] = {
        {"kill-before write 1", old_keys, ""},  // just made, still empty
        {"kill-after write 1", old_keys, "new"},
        {"kill-after fsync 1", old_keys, "new"},  // on the disk
        {"kill-after rename 1", ten_codes, nullptr},
        {"kill-after fsync 2", ten_codes, nullptr},  // the folder too
    };
    for (const auto& c : cases) {
        Folder f("setup-killed", false);
        f.write("zorvane.kbd", old_keys);
        f.write("keys.txt", taps(ten_keys));
        const scenario::Result r = run_setup_with_fault(f, c.fault);
        EXPECT_TRUE(killed(r)) << c.fault << ": " << r.status << " " << r.err;
        EXPECT_EQ(f.read("zorvane.kbd"), c.kbd) << c.fault;
        const std::vector<std::string> left = new_key_files(f.path);
        if (c.left) {
            ASSERT_EQ(left.size(), 1u) << c.fault;
            EXPECT_EQ(f.read(left[0]), std::string(c.left) == "new" ? ten_codes : c.left) << c.fault;
        } else {
            EXPECT_EQ(left, std::vector<std::string>{}) << c.fault;
        }
        const SetupRun next = run_setup(f, taps(other_keys));
        EXPECT_EQ(next.result.status, 0) << c.fault << "\n" << next.result.err;
        EXPECT_EQ(next.file, other_codes) << c.fault;
        EXPECT_EQ(new_key_files(f.path), std::vector<std::string>{}) << c.fault;
    }
}

// Every step of a save is checked: a failed one keeps the old keys (the folder's flush comes
// after the rename, which has then been made) and is said as every failed save is.
TEST(SetupSave, AFailedStepIsSaidAndKeepsTheOldKeys) {
    const struct {
        const char* fault;
        std::string kbd;
    } cases[] = {
        {"fail write 1", old_keys},
        {"fail fsync 1", old_keys},
        {"fail rename 1", old_keys},
        {"fail fsync 2", ten_codes},
    };
    for (const auto& c : cases) {
        Folder f("setup-failed-step", false);
        f.write("zorvane.kbd", old_keys);
        f.write("keys.txt", taps(ten_keys));
        const scenario::Result r = run_setup_with_fault(f, c.fault);
        EXPECT_EQ(r.status, 1) << c.fault;
        EXPECT_EQ(r.err, "zrvsetup: the keys could not be saved to zorvane.kbd in " + fs::canonical(f.path).string() +
                             ": Input/output error\n")
            << c.fault;
        const std::string screen = f.read("screen.txt");
        EXPECT_NE(screen.find("54\nThe keys could not be saved to zorvane.kbd"), std::string::npos) << c.fault << screen;
        EXPECT_EQ(f.read("zorvane.kbd"), c.kbd) << c.fault;
        EXPECT_EQ(new_key_files(f.path), std::vector<std::string>{}) << c.fault;
    }
}

// A file system that cannot flush a folder at all keeps the new name its own way: that is no
// failure, and saying one would send the player off believing their keys were lost.
TEST(SetupSave, AFolderThatCannotBeFlushedStillSaves) {
    Folder f("setup-no-folder-flush", false);
    f.write("zorvane.kbd", old_keys);
    f.write("keys.txt", taps(ten_keys));
    const scenario::Result r = run_setup_with_fault(f, "unsupported fsync 2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(f.read("zorvane.kbd"), ten_codes);
}

// Links planted in a folder others may write to: nothing behind them is read, made or changed.
TEST(SetupSave, APlantedLinkIsNeverFollowed) {
    const struct {
        const char* what;
        const char* link;    // its name in the folder
        const char* target;  // in the victim's folder
    } cases[] = {
        {"at the fixed name new keys once had", "zorvane.$$$", "keys"},
        {"named like a temporary file left behind", "zorvane.abcd1234", "keys"},
        {"in place of zorvane.kbd, to someone's keys", "zorvane.kbd", "keys"},
        {"in place of zorvane.kbd, to a file not yet there", "zorvane.kbd", "none"},
    };
    for (const auto& c : cases) {
        Folder f("setup-planted", false), victim("setup-victim", false);
        victim.write("keys", old_keys);
        f.write("zorvane.kbd", old_keys);
        fs::remove(f / c.link);
        fs::create_symlink(victim / c.target, f / c.link);
        const SetupRun s = run_setup(f, taps(ten_keys));
        EXPECT_EQ(s.result.status, 0) << c.what << "\n" << s.result.err;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f / "zorvane.kbd"))) << c.what;  // the link replaced
        EXPECT_EQ(s.file, ten_codes) << c.what;
        const bool left_alone = std::string(c.link) == "zorvane.kbd" || fs::is_symlink(f / c.link);
        EXPECT_TRUE(left_alone) << c.what;
        EXPECT_EQ(victim.read("keys"), old_keys) << c.what;
        EXPECT_EQ(std::distance(fs::directory_iterator(victim.path), fs::directory_iterator()), 1) << c.what;
    }
}

// Only temporary files of the setup's own naming are cleared away, and only files.
TEST(SetupSave, ASaveClearsAwayTheTemporaryFilesLeftBehindAndNothingElse) {
    Folder f("setup-left-behind", false);
    f.write("zorvane.kbd", old_keys);
    for (const char* name : {"zorvane.k3j4h5g6", "zorvane.00000000"}) f.write(name, old_keys);
    const std::vector<std::string> kept = {"zorvane.$$$", "zorvane.ABCD1234", "zorvane.abc-1234", "zorvane.notes",
                                           "zorvane.k3j4h5g6x", "zorvane.kbd.bak", "title.raw"};
    for (const std::string& name : kept) f.write(name, "mine");
    fs::create_directory(f / "zorvane.f0f0f0f0");
    const SetupRun s = run_setup(f, taps(ten_keys));
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(s.file, ten_codes);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(f.path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {"keys.txt", "screen.txt", ".stdout", ".stderr", "zorvane.f0f0f0f0", "zorvane.kbd"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    for (const std::string& name : kept) EXPECT_EQ(f.read(name), "mine") << name;
}

// Two runs saving into one folder at the same moment: each writes a file of its own and neither
// takes the other's for one left behind, so both are saved and the file is one of them, whole.
// Each holds its new file for 300 ms at one step of the save (written; closed, before the
// rename), and the second starts 100 ms after the first: it looks for files left behind while
// the first one's is there.
TEST(SetupSave, TwoRunsSavingAtOnceLeaveOneOfTheirKeysWhole) {
    for (const char* fault : {"pause-after write 1", "pause-before rename 1"}) {
        Folder f("setup-at-once", false);
        f.write("zorvane.kbd", old_keys);
        f.write("one.txt", taps(ten_keys));
        f.write("two.txt", taps(other_keys));
        const auto run = [&](const std::string& n) {
            return "ZRV_FAULT='" + std::string(fault) + "' " + scenario::quote(ZRV_SETUP_FAULTS) + " --headless --input " +
                   n + ".txt >/dev/null 2>" + n + ".err </dev/null; echo $? >" + n + ".status";
        };
        const std::string cmd = "cd " + scenario::quote(f.path.string()) + " && { (" + run("one") + ") & (sleep 0.1; " +
                                run("two") + ") & wait; }";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(f.read("one.status"), "0\n") << fault << ": " << f.read("one.err");
        EXPECT_EQ(f.read("two.status"), "0\n") << fault << ": " << f.read("two.err");
        const std::string file = f.read("zorvane.kbd");
        EXPECT_TRUE(file == ten_codes || file == other_codes) << fault << ": " << file;
        EXPECT_EQ(new_key_files(f.path), std::vector<std::string>{}) << fault;
    }
}

// Many saves at once, as they come, with no pause to line them up: every one says it saved, and
// the last rename's keys are the file, whole.
TEST(SetupSave, ManySavesAtOnceAllSucceed) {
    Folder f("setup-many", false);
    f.write("zorvane.kbd", old_keys);
    f.write("one.txt", taps(ten_keys));
    f.write("two.txt", taps(other_keys));
    constexpr int pairs = 16, rounds = 8;
    std::string cmd = "cd " + scenario::quote(f.path.string()) + " && for r in $(seq " + std::to_string(rounds) + "); do ";
    for (int i = 0; i < pairs; ++i)
        for (const char* keys : {"one", "two"})
            cmd += "(" + scenario::quote(ZRV_SETUP_FAULTS) + " --headless --input " + keys +
                   ".txt >/dev/null 2>>errors </dev/null || echo $? >>failed) & ";
    cmd += "wait; done";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(f.read("failed"), "") << f.read("errors");
    EXPECT_EQ(f.read("errors"), "");
    const std::string file = f.read("zorvane.kbd");
    EXPECT_TRUE(file == ten_codes || file == other_codes) << file;
    EXPECT_EQ(new_key_files(f.path), std::vector<std::string>{});
}

}  // namespace
