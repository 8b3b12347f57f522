// What the site serves, what a room name and an upgrade target may be, and the command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "relay/relay_options.h"
#include "relay/room_names.h"
#include "relay/site.h"
#include "relay/upgrade_target.h"
#include "support/folder.h"

namespace {

using namespace relay;

TEST(Site, TargetsNameOnlyPlainPathsInsideTheSite) {
    // Each target with the file it names relative to the site, or nullptr where it must be
    // refused. A query is cut off first, and only "/" stands for index.html: "/sub/" gets no index
    // of its own. Dots written as %2e are refused like plain ones.
    const std::pair<const char*, const char*> cases[] = {
        {"/", "index.html"},
        {"/?room=abc", "index.html"},
        {"/page.js?x=1", "page.js"},
        {"/sub/inner.txt", "sub/inner.txt"},
        {"/..", nullptr},
        {"/../etc/passwd", nullptr},
        {"/sub/../page.js", nullptr},
        {"/./page.js", nullptr},
        {"/%2e%2e/x", nullptr},
        {"/.hidden", nullptr},
        {"//etc/passwd", nullptr},
        {"/sub/", nullptr},
        {"page.js", nullptr},
        {"", nullptr},
        {"http://elsewhere/page.js", nullptr},
        {"/a\\b", nullptr},
    };
    for (const auto& [target, file] : cases) {
        const auto got = site_relative(target);
        // value_or turns a wrong refusal into a readable mismatch, where reading an empty optional
        // would be undefined.
        if (file)
            EXPECT_EQ(got.value_or("(none)"), file) << target;
        else
            EXPECT_FALSE(got) << target << " -> " << *got;
    }
}

TEST(Site, OpensRegularFilesAndNothingThroughALinkOut) {
    support::Folder folder("site", false);
    // The site is one level down, so secret.txt can lie outside it and still be in the test's own
    // folder.
    const auto site_dir = folder.path / "site";
    std::filesystem::create_directories(site_dir / "sub");
    std::ofstream(site_dir / "index.html") << "<p>";
    std::ofstream(site_dir / "zorvane.wasm") << "wasm";
    std::ofstream(folder.path / "secret.txt") << "secret";
    std::filesystem::create_symlink(folder.path / "secret.txt", site_dir / "escape.txt");
    // A relative link is resolved from the folder it lies in, so this one leads to the site's own
    // index.html.
    std::filesystem::create_symlink("index.html", site_dir / "again.html");
    // A plain blocking open of a FIFO for reading waits until a writer comes. None does here, so
    // such an open would hang the test instead of being refused.
    ASSERT_EQ(::mkfifo((site_dir / "pipe.txt").c_str(), 0600), 0);
    const Site site(site_dir);

    // The query plays no part in finding the file, and the size is that of "<p>", 3 bytes.
    const auto index = site.open("/?room=abc");
    // ASSERT, because the lines below read through the result. An opened file carries a descriptor
    // that the caller must close, as the test does for each success.
    ASSERT_TRUE(index);
    EXPECT_EQ(index->size, 3u);
    EXPECT_EQ(index->type, "text/html; charset=utf-8");
    ::close(index->fd);
    const auto wasm = site.open("/zorvane.wasm");
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->type, "application/wasm");
    ::close(wasm->fd);
    const auto inside = site.open("/again.html");
    EXPECT_TRUE(inside) << "a link that stays inside is followed";
    if (inside) ::close(inside->fd);
    // One of each kind: a link that leads out, a folder, a FIFO and a name that is not there.
    for (const char* refused : {"/escape.txt", "/sub", "/pipe.txt", "/missing.js"})
        EXPECT_FALSE(site.open(refused)) << refused;
    // A missing site folder is a fault when the Site is made, before any request.
    EXPECT_THROW(Site(folder.path / "missing"), std::runtime_error);
}

TEST(RoomNames, AreRandomOfTheirAlphabetAndCarryTheShard) {
    // A set drops repeats, so 1000 entries at the end mean that no name came twice.
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = random_room_name("");
        ASSERT_EQ(name.size(), static_cast<std::size_t>(name_letters));
        for (char c : name) ASSERT_NE(name_alphabet.find(c), std::string_view::npos) << name;
        EXPECT_TRUE(plausible_room_name(name));
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 1000u);
    const std::string sharded = random_room_name("eu2");
    // The shard comes first with a dash after it: "eu2" gives a name starting with the four
    // characters "eu2-".
    EXPECT_EQ(sharded.substr(0, 4), "eu2-");
    EXPECT_TRUE(plausible_room_name(sharded));
    // Names are judged as they stand, without decoding: "a%20b" fails as "a b" does. Capitals,
    // slashes and the empty name fail too.
    for (const char* bad : {"", "ABC", "a b", "a%20b", "a/b"}) EXPECT_FALSE(plausible_room_name(bad)) << bad;
}

TEST(UpgradeTarget, NewJoinOrUnclear) {
    EXPECT_EQ(read_target("/relay?new").kind, Ask::Kind::new_room);
    const Ask j = read_target("/relay?room=abc-23");
    EXPECT_EQ(j.kind, Ask::Kind::join);
    EXPECT_EQ(j.room, "abc-23");
    // Near misses on both halves: "newer" is not "new", "rooms" is not "room", and neither
    // "/relays" nor "/" is the relay's path. They read as unclear, not as the nearest match.
    for (const char* t : {"/relay", "/relay?", "/relay?newer", "/relay?rooms=a", "/relays?new", "/?new"})
        EXPECT_EQ(read_target(t).kind, Ask::Kind::unclear) << t;
    EXPECT_EQ(path_of("/relay?new"), "/relay");
}

TEST(RelayOptions, ValuesAndFaults) {
    Options o;
    std::string error;
    // The list starts with the first option; the program's own name is not part of it.
    ASSERT_TRUE(parse_options({"--site", "s", "--port", "0", "--bind", "127.0.0.1", "--max-rooms", "5",
                               "--max-rooms-per-address", "2", "--idle", "30", "--shard", "eu1", "--behind-proxy"},
                              o, error))
        << error;
    EXPECT_EQ(o.site, "s");
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.limits.max_rooms, 5u);
    EXPECT_EQ(o.limits.max_rooms_per_address, 2u);
    // The option is in seconds and the limit in thousandths of one, so 30 becomes 30000.
    EXPECT_EQ(o.limits.idle, 30000);
    EXPECT_EQ(o.shard, "eu1");
    EXPECT_TRUE(o.behind_proxy);

    // Each list of arguments with the exact message it must give. A number has to fill the whole
    // value, so "5s" is refused and not read as 5, and the message quotes the value as it was
    // typed.
    const std::pair<std::vector<std::string>, const char*> faults[] = {
        {{}, "--site DIR is needed: the browser build's site folder (see --help)"},
        {{"--site"}, "--site needs a value"},
        {{"--site", "s", "--port", "65536"}, "--port takes a number from 0 to 65535, not \"65536\""},
        {{"--site", "s", "--port", "-1"}, "--port takes a number from 0 to 65535, not \"-1\""},
        {{"--site", "s", "--max-rooms", "0"}, "--max-rooms takes a number from 1 to 1000000, not \"0\""},
        {{"--site", "s", "--idle", "5s"}, "--idle takes seconds from 1 to 86400, not \"5s\""},
        {{"--site", "s", "--shard", "EU"}, "--shard takes 1 to 16 of a-z and 0-9, not \"EU\""},
        {{"--site", "s", "--verbose"}, "unknown option \"--verbose\" (see --help)"},
    };
    for (const auto& [args, message] : faults) {
        // New for each case, so that no value or message carries over from the one before.
        Options f;
        std::string e;
        EXPECT_FALSE(parse_options(args, f, e)) << message;
        EXPECT_EQ(e, message);
    }
}

}  // namespace
