// The Debian package cpack makes, as the fixture that makes it leaves it: the .deb in a folder
// of its own, and its contents unpacked with dpkg-deb -x into a root beside it, read-only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "relay_program/relay_harness.h"
#include "support/installed_game.h"

namespace {

namespace fs = std::filesystem;
using scenario::Folder;
using scenario::Result;

const fs::path made = ZRV_PACKAGE_DIR;
const fs::path deb = made / ("zorvane_" + std::string(ZRV_VERSION) + "_amd64.deb");
const fs::path usr = made / "root/usr";
// Debian's layout for games.
const installed::Tree tree{usr / "games", usr / "share/games/zorvane", usr / "share"};

Result tool(const std::string& command, const std::vector<std::string>& args) {
    static const Folder here("package-tools", false);
    return scenario::run_executable(here, command, args);
}

std::string field(const std::string& name) {
    const Result r = tool("dpkg-deb", {"--field", deb.string(), name});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

TEST(Package, IsNamedForItsVersionAndDescribesItself) {
    ASSERT_TRUE(fs::is_regular_file(deb)) << deb;
    EXPECT_EQ(field("Package"), "zorvane\n");
    EXPECT_EQ(field("Version"), std::string(ZRV_VERSION) + "\n");
    EXPECT_EQ(field("Architecture"), "amd64\n");
    EXPECT_EQ(field("Section"), "games\n");
    EXPECT_EQ(field("Priority"), "optional\n");
    EXPECT_EQ(field("Maintainer"), std::string(ZRV_MAINTAINER) + "\n") << "as the build's ZRV_MAINTAINER names it";
    const std::string description = field("Description");
    EXPECT_EQ(description.substr(0, description.find('\n')), "two-player space duel for one keyboard");
    EXPECT_GT(std::count(description.begin(), description.end(), '\n'), 5) << "a long description too";
    // Worked out from the programs: the libraries they link, with their versions.
    const std::string depends = field("Depends");
    std::vector<std::string> libraries = {"libc6 (>= ", "libstdc++6 (>= ", "libpng16-16 (>= ", "libssl3 (>= "};
#ifdef ZRV_WITH_WINDOW
    libraries.push_back("libsdl2-2.0-0 (>= ");
#endif
    for (const std::string& library : libraries) EXPECT_NE(depends.find(library), std::string::npos) << depends;
    EXPECT_EQ(field("Recommends"), "ca-certificates\n") << "what --room checks an https:// relay's certificate with";

    const Result changelog =
        tool("dpkg-parsechangelog", {"-l", ZRV_SOURCE_DIR "/packaging/changelog", "--show-field", "Version"});
    EXPECT_EQ(changelog.out, std::string(ZRV_VERSION) + "\n") << "the changelog's latest entry is this version's";
}

TEST(Package, HoldsTheGameInDebiansLayoutForGames) {
    const Result listing = tool("dpkg-deb", {"--contents", deb.string()});
    ASSERT_EQ(listing.status, 0) << listing.err;
    std::set<std::string> paths;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find(" ./");
        if (at == std::string::npos) continue;
        const std::string path = line.substr(at + 3);
        paths.insert(path.substr(0, path.find(" -> ")));
    }
    std::vector<std::string> expected = {"usr/games/zorvane",
                                         "usr/games/zrvsetup",
                                         "usr/games/zrvintro",
                                         "usr/games/zorvane-play",
                                         "usr/games/zorvane-relay",
                                         "usr/lib/systemd/system/zorvane-relay.service",
                                         "usr/share/man/man6/zorvane-relay.6.gz",
                                         "usr/share/games/zorvane/title.raw",
                                         "usr/share/games/zorvane/cube.raw",
                                         "usr/share/games/zorvane/zorvane.kbd",
                                         "usr/share/applications/zorvane.desktop",
                                         "usr/share/applications/zorvane-setup.desktop",
                                         "usr/share/applications/zorvane-computer.desktop",
                                         "usr/share/man/man6/zorvane.6.gz",
                                         "usr/share/man/man6/zrvsetup.6.gz",
                                         "usr/share/man/man6/zrvintro.6.gz",
                                         "usr/share/man/man6/zorvane-play.6.gz",
                                         "usr/share/doc/zorvane/copyright",
                                         "usr/share/doc/zorvane/changelog.gz"};
    for (int size : installed::icon_sizes) {
        const std::string n = std::to_string(size);
        expected.push_back("usr/share/icons/hicolor/" + n + "x" + n + "/apps/zorvane.png");
    }
    for (const std::string& path : expected) EXPECT_TRUE(paths.count(path)) << path;
    for (const std::string& path : paths) {
        EXPECT_NE(path.rfind("usr/bin", 0), 0u) << path;
        EXPECT_NE(path.rfind("usr/share/zorvane", 0), 0u) << path;
    }
}

// Every tag, the pedantic and the informative ones too, but the two the README explains: the
// licence is also kept as it is, beside Debian's copyright file, as the plain install keeps it;
// the relay's unit has no System V script, which could not give it systemd's sandbox.
TEST(Package, LintianFindsNothingButTheTagsTheReadmeExplains) {
    const Result r = tool("lintian", {"--display-info", "--pedantic", "--tag-display-limit", "0", deb.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
#ifndef ZRV_HARDENED
        if (line.rfind("I: zorvane: hardening-", 0) == 0) continue;  // the sanitizers' build
#endif
        if (line == "I: zorvane: package-supports-alternative-init-but-no-init.d-script "
                    "[usr/lib/systemd/system/zorvane-relay.service]")
            continue;
        EXPECT_EQ(line, "I: zorvane: extra-license-file [usr/share/doc/zorvane/LICENSE]");
    }
}

// Built with Debian's hardening flags, and stripped as Debian strips: relocations read-only and
// bound at start, fortified calls, a stack protector, and no compiler's notes left.
TEST(Package, TheProgramsAreHardened) {
#ifndef ZRV_HARDENED
    GTEST_SKIP() << "this build has the sanitizers in place of the hardening flags";
#endif
    for (const char* program : {"zorvane", "zrvsetup", "zrvintro"}) {
        const std::string path = (usr / "games" / program).string();
        const Result dynamic = tool("readelf", {"--dynamic", path});
        EXPECT_NE(dynamic.out.find("BIND_NOW"), std::string::npos) << program;
        EXPECT_NE(tool("readelf", {"--program-headers", path}).out.find("GNU_RELRO"), std::string::npos) << program;
        const std::string symbols = tool("readelf", {"--dyn-syms", "--wide", path}).out;
        EXPECT_NE(symbols.find("__snprintf_chk"), std::string::npos) << program << ": fortified";
        EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos) << program << ": stack protector";
        EXPECT_EQ(tool("readelf", {"--section-headers", "--wide", path}).out.find(".comment"), std::string::npos) << program;
    }
}

// Only the game meets a relay: the key setup and the intro link neither its WebSocket nor TLS.
TEST(Package, OnlyTheGameLinksTls) {
    for (const auto& [program, tls] : {std::pair{"zorvane", true}, {"zrvsetup", false}, {"zrvintro", false}}) {
        const std::string needed = tool("readelf", {"--dynamic", (usr / "games" / program).string()}).out;
        EXPECT_EQ(needed.find("[libssl.so") != std::string::npos, tls) << program << ":\n" << needed;
    }
}

// The relay's unit follows the programs and the data into Debian's layout for games. systemd
// checks it with the unpacked relay in the place of the one it will start, as the machine it is
// made for would have it there.
TEST(Package, TheRelaysUnitNamesTheRelayAndItsSiteInTheirPlaces) {
    std::ifstream f(usr / "lib/systemd/system/zorvane-relay.service");
    std::string text{std::istreambuf_iterator<char>(f), {}};
    const std::string start = "ExecStart=/usr/games/zorvane-relay --site /usr/share/games/zorvane/site ";
    ASSERT_NE(text.find(start), std::string::npos) << text;
    if (std::system("command -v systemd-analyze >/dev/null 2>&1") != 0) GTEST_SKIP() << "no systemd-analyze here";
    const Folder here("package-unit", false);
    text.replace(text.find("/usr/games/zorvane-relay"), std::string("/usr/games/zorvane-relay").size(),
                 (usr / "games/zorvane-relay").string());
    here.write("zorvane-relay.service", text);
    const Result r = tool("systemd-analyze", {"verify", "--man=no", (here / "zorvane-relay.service").string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
}

// The unit's own command line, as systemd would run it, on the package as a newcomer installs it
// (no browser build in it): the relay runs, serves a page that says where the site comes from,
// and pairs two players. Only its port is another (the system's choice), and the relay the one
// unpacked.
TEST(Package, TheRelaysUnitAsItStandsServesAPageAndRooms) {
    std::ifstream f(usr / "lib/systemd/system/zorvane-relay.service");
    const std::string text{std::istreambuf_iterator<char>(f), {}};
    const auto at = text.find("\nExecStart=");
    ASSERT_NE(at, std::string::npos) << text;
    std::istringstream line(text.substr(at + 11, text.find('\n', at + 1) - at - 11));
    std::vector<std::string> argv;
    for (std::string word; line >> word;) argv.push_back(word);
    ASSERT_EQ(argv.at(0), "/usr/games/zorvane-relay");
    argv[0] = (usr / "games/zorvane-relay").string();
    const auto port = std::find(argv.begin(), argv.end(), "--port");
    ASSERT_NE(port, argv.end());
    *(port + 1) = "0";
    const Folder here("package-relay", false);
    support::Process relay(argv, here.path, here.path / "out", here.path / "err");
    std::uint16_t listening = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (listening == 0 && std::chrono::steady_clock::now() < end) {
        std::ifstream out(here.path / "out");
        std::string first;
        if (std::getline(out, first) && first.find("listening on http://127.0.0.1:") != std::string::npos)
            listening = static_cast<std::uint16_t>(std::stoi(first.substr(first.rfind(':') + 1)));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(listening, 0) << relay.err();
    const auto page = relay_test::fetch(listening, "/");
    EXPECT_EQ(page.result_int(), 200u);
    EXPECT_NE(page.body().find("scripts/build.sh web"), std::string::npos) << page.body();
    EXPECT_EQ(relay_test::fetch(listening, "/healthz").body(), "ok");
    relay_test::Client first(listening, "/relay?new");
    const relay_test::Received made = first.read();
    ASSERT_EQ(made.data.rfind("room ", 0), 0u) << relay_test::describe(made) << relay.err();
    relay_test::Client second(listening, "/relay?room=" + made.data.substr(5));
    EXPECT_EQ(relay_test::describe(first.read()), "text \"paired 1\"");
    EXPECT_EQ(relay_test::describe(second.read()), "text \"paired 2\"");
    ASSERT_TRUE(first.send("round"));
    EXPECT_EQ(second.read().data, "round");
    EXPECT_EQ(relay.wait(0), support::Process::still_running) << relay.err();
}

TEST(Package, UnpackedEverythingIsInItsPlace) { installed::expect_layout(tree); }

TEST(Package, UnpackedTheGameShowsItsTitleFromAnywhere) { installed::expect_title_as_in_run_folder(tree); }

TEST(Package, UnpackedTheSetupWritesThePlayersKeysAndTheGameSteersWithThem) {
    installed::expect_setup_keys_steer_a_match(tree);
}

TEST(Package, UnpackedAnUnwritablePlayersFolderIsSaidAndNothingIsLost) {
    installed::expect_unwritable_players_folder(tree);
}

}  // namespace
