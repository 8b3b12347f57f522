// An installed game looked at and played as a player would: started from a folder of their own
// that holds nothing of the game's, with a home of their own. The same checks serve the tree
// `cmake --install` lays out and the unpacked Debian package.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/png_read.h"
#include "support/run_program.h"

namespace installed {

namespace fs = std::filesystem;
using scenario::Folder;
using scenario::Result;

// Where an installed game's pieces are.
struct Tree {
    fs::path programs;  // zorvane, zrvsetup, zrvintro, zorvane-play
    fs::path data;      // title.raw, cube.raw, the default zorvane.kbd
    fs::path share;     // applications, icons, man, doc
};

inline std::string file_bytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

inline std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// A player: a home of their own, and a folder to start the programs from.
struct Player {
    Folder home, here;
    explicit Player(const std::string& name) : home(name + "-home", false), here(name + "-here", false) {}
    fs::path folder() const { return home / ".local/share/zorvane"; }
    Result run(const Tree& tree, const std::string& program, const std::vector<std::string>& args,
               const std::string& environment = "") const {
        return scenario::run_executable(here, tree.programs / program, args,
                                        "env -u XDG_DATA_HOME HOME=" + scenario::quote(home.path.string()) + " " +
                                            environment);
    }
};

inline const std::vector<std::string> programs = {"zorvane", "zrvsetup", "zrvintro"};
inline const std::vector<int> icon_sizes = {16, 32, 48, 64, 128, 256};

// Everything the install promises is where a desktop looks for it, and the data is the build's.
inline void expect_layout(const Tree& tree) {
    for (const char* program : {"zorvane", "zrvsetup", "zrvintro", "zorvane-play"}) {
        struct stat st {};
        ASSERT_EQ(::stat((tree.programs / program).c_str(), &st), 0) << program;
        EXPECT_TRUE(S_ISREG(st.st_mode) && (st.st_mode & S_IXOTH)) << program << " is a program for everyone";
    }
    EXPECT_EQ(names_in(tree.data), (std::set<std::string>{"cube.raw", "title.raw", "zorvane.kbd"}));
    for (const char* file : {"title.raw", "cube.raw"})
        EXPECT_EQ(file_bytes(tree.data / file), file_bytes(fs::path(ZRV_RUN_DIR) / file)) << file;
    EXPECT_EQ(file_bytes(tree.data / "zorvane.kbd"), file_bytes(fs::path(ZRV_DEFAULTS_DIR) / "zorvane.kbd"))
        << "the default keys, not a player's";

    EXPECT_EQ(names_in(tree.share / "applications"), (std::set<std::string>{"zorvane.desktop", "zorvane-setup.desktop", "zorvane-computer.desktop"}));
    for (int size : icon_sizes) {
        const std::string n = std::to_string(size);
        Shot icon;
        ASSERT_TRUE(read_png((tree.share / "icons/hicolor" / (n + "x" + n) / "apps/zorvane.png").string(), icon)) << n;
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
    }
    const fs::path man = tree.share / "man/man6";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(man / "zorvane.6.gz")));
    for (const char* page : {"zrvsetup.6.gz", "zrvintro.6.gz", "zorvane-play.6.gz"}) {
        EXPECT_TRUE(fs::is_symlink(man / page)) << page;
        EXPECT_EQ(fs::read_symlink(man / page), "zorvane.6.gz") << page;
    }
    const fs::path doc = tree.share / "doc/zorvane";
    EXPECT_EQ(names_in(doc), (std::set<std::string>{"LICENSE", "README.md", "changelog.gz", "copyright"}));
    EXPECT_EQ(file_bytes(doc / "LICENSE"), file_bytes(fs::path(ZRV_SOURCE_DIR) / "LICENSE"));
    EXPECT_EQ(file_bytes(doc / "README.md"), file_bytes(fs::path(ZRV_SOURCE_DIR) / "README.md"));
}

// The title picture, as a headless run shows it until the key script runs out.
inline Shot title_screen(const Result& run, const Folder& where, const std::string& name) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("missing"), std::string::npos) << run.err;
    Shot shot;
    EXPECT_TRUE(read_png((where / name).string(), shot)) << name;
    return shot;
}

inline void expect_same_screen(const Shot& got, const Shot& expected, const std::string& what) {
    EXPECT_EQ(got.width, expected.width) << what;
    EXPECT_EQ(got.palette, expected.palette) << what;
    EXPECT_TRUE(got.pixels == expected.pixels) << what;
}

// Started from anywhere, the game shows the title the run folder's shows, and leaves nothing
// behind but the player's folder, empty.
inline void expect_title_as_in_run_folder(const Tree& tree) {
    Player player("title");
    player.here.write("keys.txt", "");
    const Shot installed =
        title_screen(player.run(tree, "zorvane", {"--headless", "--input", "keys.txt", "--screen-out", "title.png"}),
                     player.here, "title.png");
    Folder run_folder("title-run-folder");
    run_folder.write("keys.txt", "");
    const Shot built = title_screen(
        scenario::run(run_folder, "zorvane", {"--headless", "--input", "keys.txt", "--screen-out", "title.png"}),
        run_folder, "title.png");
    expect_same_screen(installed, built, "the title");
    EXPECT_TRUE(fs::is_directory(player.folder())) << "made on first use";
    EXPECT_TRUE(fs::is_empty(player.folder()));
}

// A tap of each key, one a second from 1000 ms on, as the setup asks for them.
inline std::string taps(const std::vector<std::string>& keys) {
    std::ostringstream s;
    int t = 1000;
    for (const auto& k : keys) {
        s << t << " down " << k << "\n" << t + 100 << " up " << k << "\n";
        t += 1000;
    }
    return s.str();
}

// Player 1 turns right on J instead of D.
inline const std::vector<std::string> own_keys = {"W", "A", "J", "S", "LShift", "Up", "Left", "Right", "Down", "RShift"};
inline const std::string own_codes = std::string("\x11\x1e\x24\x1f\x2a\x48\x4b\x4d\x50\x36", 10);

// A match in which player 1 holds a key from the first frame to the 18th (holding(key)), and
// that frame as the run shot it (match_args()).
inline std::string holding(const std::string& key) {
    return "0 down Space\n10 up Space\n#2 down " + key + "\n#19 up " + key + "\n";
}
inline std::vector<std::string> match_args() {
    return {"--headless", "--input", "match.txt", "--shots", "shots", "--shot-at", "#19", "--until", "#19"};
}
inline Shot turning(const Result& run, const Folder& where) {
    EXPECT_EQ(run.status, 0) << run.err;
    Shot shot;
    EXPECT_TRUE(read_png((where / "shots/frame-000019.png").string(), shot)) << run.err;
    return shot;
}

// zrvsetup writes the player's keys into the player's folder and nowhere else, and the game
// then steers with them.
inline void expect_setup_keys_steer_a_match(const Tree& tree) {
    Player player("setup");
    player.here.write("keys.txt", taps(own_keys));
    const Result setup = player.run(tree, "zrvsetup", {"--headless", "--input", "keys.txt"});
    ASSERT_EQ(setup.status, 0) << setup.err;
    EXPECT_EQ(file_bytes(player.folder() / "zorvane.kbd"), own_codes);
    EXPECT_EQ(names_in(player.folder()), std::set<std::string>{"zorvane.kbd"});
    EXPECT_EQ(names_in(player.here.path), (std::set<std::string>{".stderr", ".stdout", "keys.txt"}));
    EXPECT_EQ(names_in(tree.data), (std::set<std::string>{"cube.raw", "title.raw", "zorvane.kbd"}));
    EXPECT_EQ(file_bytes(tree.data / "zorvane.kbd"), file_bytes(fs::path(ZRV_DEFAULTS_DIR) / "zorvane.kbd"));

    player.here.write("match.txt", holding("J"));
    const Shot on_j = turning(player.run(tree, "zorvane", match_args()), player.here);
    Folder defaults("setup-defaults");
    defaults.write("match.txt", holding("D"));
    const Shot on_d = turning(scenario::run(defaults, "zorvane", match_args()), defaults);
    expect_same_screen(on_j, on_d, "J turns as D does with the default keys");
    Folder straight("setup-straight");
    straight.write("match.txt", holding("J"));
    const Shot not_turned = turning(scenario::run(straight, "zorvane", match_args()), straight);
    EXPECT_FALSE(on_j.pixels == not_turned.pixels) << "J steers only with the player's keys";
}

// A player's folder that cannot be written to or made: the reason, a failing exit, the old keys kept.
inline void expect_unwritable_players_folder(const Tree& tree) {
    Player player("unwritable");
    fs::create_directories(player.folder());
    std::ofstream(player.folder() / "zorvane.kbd") << "0123456789";
    fs::permissions(player.folder(), fs::perms::owner_read | fs::perms::owner_exec);
    player.here.write("keys.txt", taps(own_keys));
    const Result setup = player.run(tree, "zrvsetup", {"--headless", "--input", "keys.txt"});
    fs::permissions(player.folder(), fs::perms::owner_all);
    EXPECT_NE(setup.status, 0);
    EXPECT_EQ(setup.err, "zrvsetup: the keys could not be saved to zorvane.kbd in " +
                             fs::canonical(player.folder()).string() + ": Folder is read-only\n");
    EXPECT_EQ(file_bytes(player.folder() / "zorvane.kbd"), "0123456789");
    EXPECT_EQ(names_in(player.folder()), std::set<std::string>{"zorvane.kbd"});

    // A file where the player's data home should be: no program starts.
    player.home.write("data", "kept");
    const std::string data_home = (player.home / "data").string();
    for (const std::string& program : programs) {
        const Result r = player.run(tree, program, {"--headless"}, "XDG_DATA_HOME=" + scenario::quote(data_home));
        EXPECT_EQ(r.status, 2) << program;
        EXPECT_EQ(r.err, program + ": the player's folder " + data_home + "/zorvane cannot be made: " + data_home +
                             " is not a folder\n");
    }
    EXPECT_EQ(player.home.read("data"), "kept");
}

}  // namespace installed
