// The game as `cmake --install` lays it out in a prefix of the test's own, which the fixture that
// installs it makes read-only, started from elsewhere by players with homes of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "app/option_table.h"
#include "support/installed_game.h"

namespace {

namespace fs = std::filesystem;
using installed::Player;
using scenario::Folder;
using scenario::Result;

const fs::path prefix = ZRV_INSTALLED_PREFIX;
// Built from prefix, so it must stay below it: globals of one file are initialised in the order
// they are defined.
const installed::Tree tree{prefix / "bin", prefix / "share/zorvane", prefix / "share"};

TEST(Installed, EverythingIsInItsPlace) { installed::expect_layout(tree); }

TEST(Installed, TheGameShowsItsTitleFromAnywhere) { installed::expect_title_as_in_run_folder(tree); }

TEST(Installed, TheSetupWritesThePlayersKeysAndTheGameSteersWithThem) {
    installed::expect_setup_keys_steer_a_match(tree);
}

TEST(Installed, AnUnwritablePlayersFolderIsSaidAndNothingIsLost) { installed::expect_unwritable_players_folder(tree); }

// Both runs share one player's home, the first choosing its folder by the environment and the
// second by an option.
TEST(Installed, XdgDataHomeAndDataDirChooseOtherFolders) {
    Player player("elsewhere");
    const std::string xdg = (player.home / "xdg").string();
    player.here.write("keys.txt", installed::taps(installed::own_keys));
    // The setup takes the tapped keys from the script and must save them as the bindings file
    // under the folder named here, in a zorvane folder of its own.
    Result r = player.run(tree, "zrvsetup", {"--headless", "--input", "keys.txt"}, "XDG_DATA_HOME=" + scenario::quote(xdg));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(installed::file_bytes(player.home / "xdg/zorvane/zorvane.kbd"), installed::own_codes);

    // --data-dir names the one folder: its title is shown, and no player's folder is made.
    Folder data("elsewhere-data");
    // A title filled with the single value 7 can be told from the installed one by counting
    // pixels.
    data.write("title.raw", std::string(64000, '\x07'));
    player.here.write("keys.txt", "");
    r = player.run(tree, "zorvane",
                   {"--headless", "--input", "keys.txt", "--screen-out", "title.png", "--data-dir", data.path.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    Shot screen;
    ASSERT_TRUE(read_png((player.here / "title.png").string(), screen));
    // The threshold asks for a screen mostly of value 7 rather than wholly so, which leaves room
    // for anything drawn over the title.
    EXPECT_GT(std::count(screen.pixels.begin(), screen.pixels.end(), 7), 60000);
    // Without XDG_DATA_HOME, the customary place for a player's data is .local/share in the home.
    // Since the setup ran in this same home, the check also shows that it put nothing there.
    EXPECT_FALSE(fs::exists(player.home / ".local"));
}

TEST(Installed, EveryProgramSaysItsVersion) {
    Player player("version");
    for (const std::string& program : installed::programs) {
        const Result r = player.run(tree, program, {"--version"});
        EXPECT_EQ(r.status, 0) << program;
        // The whole output is compared, so a program that gives another's name, or adds a line,
        // fails as well.
        EXPECT_EQ(r.out, program + " " + ZRV_VERSION + "\n");
        EXPECT_EQ(r.err, "");
    }
}

// The desktop menu's entry for playing starts the launcher, which finds the programs beside its
// own file, also when started through a link elsewhere, and runs the intro and then the game.
TEST(Installed, TheLauncherPlaysTheIntroThenTheGame) {
    Player player("launcher");
    fs::create_symlink(tree.programs / "zorvane-play", player.here / "play");
    player.here.write("keys.txt", "");
    // The link is run by its own path, so the environment is set by hand: an XDG_DATA_HOME
    // inherited from whoever runs the tests is removed, and HOME is the test player's.
    const Result r = scenario::run_executable(
        player.here, player.here / "play", {"--headless", "--input", "keys.txt", "--shots", "shots", "--shot-at", "#1,#300"},
        "env -u XDG_DATA_HOME HOME=" + scenario::quote(player.home.path.string()));
    EXPECT_EQ(r.status, 0) << r.err;
    // The intro and the game get the same options and write to the same shots folder. Frame 300
    // can only be left by the intro, while frame 1 is written by the intro and then replaced by
    // the game.
    EXPECT_TRUE(fs::exists(player.here / "shots/frame-000300.png")) << "the intro's; the game waits on its title";
    Shot first, title;
    ASSERT_TRUE(read_png((player.here / "shots/frame-000001.png").string(), first));
    // The game run by itself, into another folder, gives the picture to compare with. Had the game
    // not followed the intro, frame 1 in shots would still be the intro's and the two would
    // differ.
    const Result game =
        player.run(tree, "zorvane", {"--headless", "--input", "keys.txt", "--shots", "title", "--shot-at", "#1"});
    ASSERT_EQ(game.status, 0) << game.err;
    ASSERT_TRUE(read_png((player.here / "title/frame-000001.png").string(), title));
    installed::expect_same_screen(first, title, "the game's title came after the intro");
}

// With another machine the launcher starts the game at once: the intro plays on one machine.
TEST(Installed, TheLauncherWithAnotherMachineStartsTheGameAtOnce) {
    Player player("launcher-join");
    const Result r = scenario::run_executable(player.here, tree.programs / "zorvane-play",
                                              {"--headless", "--join", "127.0.0.1:1"},
                                              "env -u XDG_DATA_HOME HOME=" + scenario::quote(player.home.path.string()));
    EXPECT_EQ(r.status, 2);
    // Only the start of the message is compared, as the reason after it comes from the failed
    // connection. The name at its front shows that the game spoke, not the intro.
    EXPECT_EQ(r.err.rfind("zorvane: cannot join 127.0.0.1:1: ", 0), 0u) << r.err;
}

// --computer goes to the game alone, with player 2's seat when no seat follows it, or a level
// alone; the intro before it runs as always.
TEST(Installed, TheLauncherHandsTheComputerToTheGameAlone) {
    Player player("launcher-computer");
    fs::create_symlink(tree.programs / "zorvane-play", player.here / "play");
    player.here.write("keys.txt", "");
    const std::string env = "env -u XDG_DATA_HOME HOME=" + scenario::quote(player.home.path.string());
    const Result alone = scenario::run_executable(player.here, player.here / "play",
                                                  {"--headless", "--computer", "--input", "keys.txt"}, env);
    EXPECT_EQ(alone.status, 0) << alone.err;
    const Result named = scenario::run_executable(player.here, player.here / "play",
                                                  {"--headless", "--computer", "hard", "--input", "keys.txt"}, env);
    EXPECT_EQ(named.status, 0) << "a level alone is player 2's: " << named.err;
    // A seat and a level are joined by a colon. The level is wrong on purpose, so that the program
    // which reads the option has to complain about it.
    const Result level = scenario::run_executable(player.here, player.here / "play",
                                                  {"--headless", "--computer", "1:silly", "--input", "keys.txt"}, env);
    EXPECT_EQ(level.status, 2);
    // The message is the entire error output and begins with the game's name. An intro that had
    // been handed the option would have added its own complaint or stopped the launcher first.
    EXPECT_EQ(level.err, "zorvane: --computer plays beginner, easy, normal or hard, not \"silly\"\n")
        << "the intro never saw --computer";
}

TEST(Installed, TheDesktopEntriesAreValidAndNameWhatIsInstalled) {
    Folder here("desktop", false);
    for (const char* entry : {"zorvane.desktop", "zorvane-setup.desktop", "zorvane-computer.desktop"}) {
        const fs::path file = tree.share / "applications" / entry;
        const Result r = scenario::run_executable(here, "desktop-file-validate", {file.string()});
        EXPECT_EQ(r.status, 0) << entry;
        // The validator can print hints or warnings and still exit with 0, so its output must be
        // empty too.
        EXPECT_EQ(r.out + r.err, "") << entry;
        const std::string text = installed::file_bytes(file);
        std::smatch exec, icon;
        // The match stops at the first space, so "Exec=zorvane-play --computer" gives
        // zorvane-play, the file to look for among the programs. The newline in front keeps a key
        // that merely ends in Exec, such as TryExec, from matching.
        ASSERT_TRUE(std::regex_search(text, exec, std::regex("\nExec=([^ \n]+)"))) << entry;
        EXPECT_TRUE(fs::exists(tree.programs / exec[1].str())) << entry << ": " << exec[1];
        // The entry names its icon without folder or extension, as icon themes expect, so both are
        // added here to find the file.
        ASSERT_TRUE(std::regex_search(text, icon, std::regex("\nIcon=([^\n]+)"))) << entry;
        EXPECT_TRUE(fs::exists(tree.share / "icons/hicolor/48x48/apps" / (icon[1].str() + ".png"))) << entry;
    }
    // The newlines on both sides make this the whole line: an option added after the launcher's
    // name would fail.
    EXPECT_NE(installed::file_bytes(tree.share / "applications/zorvane.desktop").find("\nExec=zorvane-play\n"),
              std::string::npos)
        << "playing starts with the intro";
    const std::string alone = installed::file_bytes(tree.share / "applications/zorvane-computer.desktop");
    EXPECT_NE(alone.find("\nName=Zorvane against the computer\n"), std::string::npos);
    EXPECT_NE(alone.find("\nExec=zorvane-play --computer\n"), std::string::npos) << "playing alone starts the launcher";
}

// man reads the page without a warning, under each of its four names, and the page tells of
// every option the hosts take.
TEST(Installed, TheManualPageReadsCleanlyAndNamesEveryHostOption) {
    Folder here("manual", false);
    const fs::path man = tree.share / "man/man6";
    for (const char* page : {"zorvane.6.gz", "zrvsetup.6.gz", "zrvintro.6.gz", "zorvane-play.6.gz"}) {
        // Warnings about the page go to the error output and need not change the exit status, so
        // both are checked. The width of 200 keeps the line of names and description from being
        // broken, which the search below relies on.
        const Result r = scenario::run_executable(here, "man", {"--warnings", "-E", "UTF-8", "-l", (man / page).string()},
                                                  "MANWIDTH=200");
        EXPECT_EQ(r.status, 0) << page;
        EXPECT_EQ(r.err, "") << page;
        EXPECT_NE(r.out.find("zorvane, zrvsetup, zrvintro, zorvane-play - a two-player space duel"), std::string::npos)
            << page;
    }
    const Result r = scenario::run_executable(here, "man", {"-E", "UTF-8", "-l", (man / "zorvane.6.gz").string()},
                                              "MANWIDTH=200");
    // The options are gathered from the help text itself, so one added to it is looked for in the
    // page without a change here. The string must outlive the loop, because the regex iterators
    // point into it.
    const std::string help = app::usage("zorvane");
    std::set<std::string> options;
    const std::regex option_name("--[a-z-]+");
    for (std::sregex_iterator m(help.begin(), help.end(), option_name), end; m != end; ++m)
        options.insert(m->str());
    // Guards the loop below, which would pass without checking anything if the help text or the
    // pattern changed and no options were found.
    EXPECT_GT(options.size(), 10u);
    for (const std::string& option : options)
        EXPECT_NE(r.out.find("       " + option), std::string::npos) << option << " has no entry of its own";
}

}  // namespace
