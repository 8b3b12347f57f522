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

// A null second column means the target must be refused. Otherwise it is the path expected below
// the site folder, without its leading slash.
TEST(Site, TargetsNameOnlyPlainPathsInsideTheSite) {
    // The query is cut off before the path is judged, so "/page.js?x=1" gives page.js. Only the
    // bare root stands for index.html: "/sub/" is refused, not given an index of its own. Dot
    // segments are refused even where they would stay inside, as in "/sub/../page.js", and so is
    // the percent-encoded form of "..".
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
        // The refusal branch may dereference got in its message: gtest evaluates the streamed part
        // only when the check fails, and it fails just when got holds a value.
        if (file)
            EXPECT_EQ(got.value_or("(none)"), file) << target;
        else
            EXPECT_FALSE(got) << target << " -> " << *got;
    }
}

// The secret lies in the folder above the site, so the escape.txt link is the one way to it from
// within the site.
TEST(Site, OpensRegularFilesAndNothingThroughALinkOut) {
    support::Folder folder("site", false);
    const auto site_dir = folder.path / "site";
    std::filesystem::create_directories(site_dir / "sub");
    // Each stream is a temporary, closed and so flushed at the end of its statement. The bytes are
    // on file before the site looks at them.
    std::ofstream(site_dir / "index.html") << "<p>";
    std::ofstream(site_dir / "zorvane.wasm") << "wasm";
    std::ofstream(folder.path / "secret.txt") << "secret";
    std::filesystem::create_symlink(folder.path / "secret.txt", site_dir / "escape.txt");
    // A relative link is resolved from the folder it stands in, so this one leads to the site's
    // own index.html.
    std::filesystem::create_symlink("index.html", site_dir / "again.html");
    // A FIFO with no writer blocks a plain open for reading, so a site that opened it that way
    // would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo((site_dir / "pipe.txt").c_str(), 0600), 0);
    const Site site(site_dir);

    // A successful open hands over a descriptor with the size and type, and the caller has to
    // close it. The query plays no part in which file is found.
    const auto index = site.open("/?room=abc");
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
    // The check above lets the test go on after a failure, so the descriptor is closed only if
    // there is one.
    if (inside) ::close(inside->fd);
    // In turn: a link that leaves the site, a folder, a FIFO and a name that does not exist.
    for (const char* refused : {"/escape.txt", "/sub", "/pipe.txt", "/missing.js"})
        EXPECT_FALSE(site.open(refused)) << refused;
    // An absent folder is reported when the Site is built, not at the first request.
    EXPECT_THROW(Site(folder.path / "missing"), std::runtime_error);
}

TEST(RoomNames, AreRandomOfTheirAlphabetAndCarryTheShard) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = random_room_name("");
        // With an empty shard the name is the random letters alone, with no dash in front.
        ASSERT_EQ(name.size(), static_cast<std::size_t>(name_letters));
        for (char c : name) ASSERT_NE(name_alphabet.find(c), std::string_view::npos) << name;
        EXPECT_TRUE(plausible_room_name(name));
        seen.insert(name);
    }
    // The set drops duplicates, so 1000 entries mean that no name came twice.
    EXPECT_EQ(seen.size(), 1000u);
    const std::string sharded = random_room_name("eu2");
    // The shard and a dash come first, and the whole must still pass the check that names from
    // clients meet.
    EXPECT_EQ(sharded.substr(0, 4), "eu2-");
    EXPECT_TRUE(plausible_room_name(sharded));
    // Upper case is refused, not folded, and "a%20b" is refused as it stands, not decoded.
    for (const char* bad : {"", "ABC", "a b", "a%20b", "a/b"}) EXPECT_FALSE(plausible_room_name(bad)) << bad;
}

// The query has to match as a whole: "newer" and "anyone" begin like known words and are still
// unclear, as are two words joined in "any&new". The path counts too, so "/?new" asks for nothing.
TEST(UpgradeTarget, NewJoinAnyoneOrUnclear) {
    EXPECT_EQ(read_target("/relay?new").kind, Ask::Kind::new_room);
    EXPECT_EQ(read_target("/relay?any").kind, Ask::Kind::anyone);
    const Ask j = read_target("/relay?room=abc-23");
    EXPECT_EQ(j.kind, Ask::Kind::join);
    EXPECT_EQ(j.room, "abc-23");
    for (const char* t : {"/relay", "/relay?", "/relay?newer", "/relay?rooms=a", "/relays?new", "/?new", "/relay?anyone", "/relay?any&new"})
        EXPECT_EQ(read_target(t).kind, Ask::Kind::unclear) << t;
    EXPECT_EQ(path_of("/relay?new"), "/relay");
}

TEST(RelayOptions, ValuesAndFaults) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse_options({"--site", "s", "--port", "0", "--bind", "127.0.0.1", "--max-rooms", "5",
                               "--max-rooms-per-address", "2", "--idle", "30", "--shard", "eu1", "--behind-proxy"},
                              o, error))
        << error;
    // Port 0 passes as a value of its own. The range in the fault messages below starts there too.
    EXPECT_EQ(o.site, "s");
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.limits.max_rooms, 5u);
    EXPECT_EQ(o.limits.rooms_per.address, 2u);
    // The command line takes seconds and the limits hold milliseconds: 30 becomes 30000.
    EXPECT_EQ(o.limits.idle, 30000);
    EXPECT_EQ(o.shard, "eu1");
    EXPECT_TRUE(o.behind_proxy);
    EXPECT_EQ(o.trusted_proxies.size(), 2u) << "the loopback's two";

    // A fresh Options, so nothing set by the first command line can satisfy the checks on the
    // second.
    Options more;
    ASSERT_TRUE(parse_options({"--site", "s", "--max-rooms-per-24", "3", "--max-rooms-per-56", "4", "--max-rooms-per-48",
                               "5", "--waiting", "60", "--max-loose", "100", "--max-loose-per-address", "6",
                               "--max-loose-per-prefix", "7", "--bound", "closing=1.5", "--trusted-proxy", "10.0.0.0/8",
                               "--trusted-proxy", "192.0.2.1", "--forwarded-header", "forwarded", "--allow-origin",
                               "https://friends.example", "--metrics", "9100", "--log-names"},
                              more, error))
        << error;
    EXPECT_EQ(more.limits.rooms_per.v4_24, 3u);
    EXPECT_EQ(more.limits.rooms_per.v6_56, 4u);
    EXPECT_EQ(more.limits.rooms_per.v6_48, 5u);
    EXPECT_EQ(more.limits.waiting, 60'000);
    EXPECT_EQ(more.bounds.loose_connections, 100u);
    EXPECT_EQ(more.bounds.loose_per.address, 6u);
    // The one per-prefix option is checked here through its IPv6 /48 bound.
    EXPECT_EQ(more.bounds.loose_per.v6_48, 7u);
    // A bound may be a fraction of a second: closing=1.5 is kept as 1500 ms.
    EXPECT_EQ(more.bounds.closing, 1500);
    // The option adds up when repeated. These two are the ones named, as no --behind-proxy brings
    // in the loopback pair.
    ASSERT_EQ(more.trusted_proxies.size(), 2u);
    EXPECT_EQ(more.trusted_proxies[0].bits, 8);
    EXPECT_EQ(more.forwarded_header, ForwardedHeader::forwarded);
    EXPECT_EQ(more.allowed_origins, std::vector<std::string>{"https://friends.example"});
    EXPECT_EQ(more.metrics_address, "127.0.0.1") << "loopback unless an address is named";
    EXPECT_EQ(more.metrics_port, 9100);
    EXPECT_TRUE(more.log_names);
    Options v6;
    ASSERT_TRUE(parse_options({"--site", "s", "--metrics", "[::1]:0"}, v6, error)) << error;
    // The brackets only part the address from the port and are not kept in the address.
    EXPECT_EQ(v6.metrics_address, "::1");
    // Defaults: well below the pool per address, and a waiting room's short life.
    const Options d;
    EXPECT_EQ(d.bounds.loose_per.address, 48u);
    // One /24 must not be able to fill the whole pool by default, or it could shut out every other
    // network.
    EXPECT_LT(d.bounds.loose_per.v4_24, d.bounds.loose_connections);
    EXPECT_EQ(d.limits.waiting, 120'000);
    EXPECT_FALSE(d.metrics_address);

    // The messages are compared word for word, so rewording one in the parser means changing it
    // here. The numbers sit just outside their ranges, such as 65536 for a port. "-1" is taken as
    // the port's value and refused for its range, not read as another option. "5s" shows that a
    // number with anything after it is refused whole.
    const std::pair<std::vector<std::string>, const char*> faults[] = {
        {{}, "--site DIR is needed: the browser build's site folder (see --help)"},
        {{"--site"}, "--site needs a value"},
        {{"--site", "s", "--port", "65536"}, "--port takes a number from 0 to 65535, not \"65536\""},
        {{"--site", "s", "--port", "-1"}, "--port takes a number from 0 to 65535, not \"-1\""},
        {{"--site", "s", "--max-rooms", "0"}, "--max-rooms takes a number from 1 to 1000000, not \"0\""},
        {{"--site", "s", "--idle", "5s"}, "--idle takes seconds from 1 to 86400, not \"5s\""},
        {{"--site", "s", "--shard", "EU"}, "--shard takes 1 to 16 of a-z and 0-9, not \"EU\""},
        {{"--site", "s", "--verbose"}, "unknown option \"--verbose\" (see --help)"},
        {{"--site", "s", "--trusted-proxy", "proxy.example"},
         "--trusted-proxy takes an IP address or ADDR/BITS, not \"proxy.example\""},
        {{"--site", "s", "--allow-origin", "evil.example"},
         "--allow-origin takes http(s)://HOST[:PORT] or *, not \"evil.example\""},
        {{"--site", "s", "--allow-origin", "https://a.example/page"},
         "--allow-origin takes http(s)://HOST[:PORT] or *, not \"https://a.example/page\""},
        {{"--site", "s", "--metrics", "localhost:9100"}, "--metrics takes [ADDR:]PORT, not \"localhost:9100\""},
        {{"--site", "s", "--forwarded-header", "X-Real-IP"},
         "--forwarded-header takes X-Forwarded-For or Forwarded, not \"X-Real-IP\""},
        {{"--site", "s", "--max-rooms-per-24", "0"}, "--max-rooms-per-24 takes a number from 1 to 1000000, not \"0\""},
        {{"--site", "s", "--waiting", "0"}, "--waiting takes seconds from 1 to 86400, not \"0\""},
    };
    // Options and message are new for each case, so a message left by the case before cannot pass
    // for this one's.
    for (const auto& [args, message] : faults) {
        Options f;
        std::string e;
        EXPECT_FALSE(parse_options(args, f, e)) << message;
        EXPECT_EQ(e, message);
    }
}

}  // namespace
