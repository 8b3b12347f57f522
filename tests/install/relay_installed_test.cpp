// The relay as `cmake --install` lays it out: the program, its manual page, and a systemd unit
// that names them where they are and that systemd itself accepts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/installed_game.h"

namespace {

namespace fs = std::filesystem;

// Three tests share these two paths into the installed tree. One runs the installed program, one
// reads the unit as plain text and looks for exact settings, and the last hands the unit to
// systemd's own checker. Each stands alone, so they may run in any order.
const fs::path prefix = ZRV_INSTALLED_PREFIX;
const fs::path unit = prefix / "lib/systemd/system/zorvane-relay.service";

// A file that cannot be opened gives an empty string, not an error, so callers check for emptiness
// first.
std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

TEST(InstalledRelay, SaysItsVersionAndHasItsPage) {
    installed::Player player("relay-version");
    const installed::Tree tree{prefix / "bin", prefix / "share/zorvane", prefix / "share"};
    const scenario::Result r = player.run(tree, "zorvane-relay", {"--version"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("zorvane-relay ") + ZRV_VERSION + "\n");
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/man/man6/zorvane-relay.6.gz"));
}

TEST(InstalledRelay, TheUnitStartsTheInstalledRelayInItsSandbox) {
    const std::string text = read_file(unit);
    ASSERT_FALSE(text.empty()) << unit;
    // The space after the site folder ends the path there: a longer one such as "site-old" does
    // not match.
    EXPECT_NE(text.find("ExecStart=" + (prefix / "bin/zorvane-relay").string() + " --site " +
                        (prefix / "share/zorvane/site").string() + " "),
              std::string::npos)
        << text;
    // Each entry is matched as a whole line, newline to newline, so "CapabilityBoundingSet="
    // passes only with an empty value and a commented-out "#PrivateTmp=yes" does not count.
    for (const char* line : {"DynamicUser=yes\n", "ProtectSystem=strict\n", "ProtectHome=yes\n", "PrivateTmp=yes\n",
                             "NoNewPrivileges=yes\n", "CapabilityBoundingSet=\n", "SystemCallFilter=@system-service\n",
                             "RestrictAddressFamilies=AF_INET AF_INET6\n"})
        EXPECT_NE(text.find(std::string("\n") + line), std::string::npos) << line;
    // These names may not occur anywhere in the text, even in a comment.
    for (const char* writable : {"ReadWritePaths", "StateDirectory", "CacheDirectory", "LogsDirectory",
                                 "RuntimeDirectory"})
        EXPECT_EQ(text.find(writable), std::string::npos) << "the relay writes nothing: " << writable;
}

TEST(InstalledRelay, SystemdAcceptsTheUnit) {
    if (std::system("command -v systemd-analyze >/dev/null 2>&1") != 0) GTEST_SKIP() << "no systemd-analyze here";
    // The manual page is the install's, not yet the system's, so it is not looked for.
    const scenario::Folder here("relay-unit", false);
    const scenario::Result r = scenario::run_executable(here, "systemd-analyze", {"verify", "--man=no", unit.string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The checker can warn and still exit with 0, so its error output must be empty too.
    EXPECT_EQ(r.err, "");
}

}  // namespace
