// Who a client is, as the relay's bounds count it: its address and wider prefixes, the word of a
// trusted proxy, the page's origin, and what each request leads to.
#include <gtest/gtest.h>

#include "relay/address.h"
#include "relay/forwarded.h"
#include "relay/origin.h"
#include "relay/prefix_counts.h"
#include "relay/request_route.h"

namespace {

using namespace relay;

// A text that does not parse fails the test here but still yields a default address, so the caller
// runs on instead of reading an empty optional. An ASSERT could not be used, as the function
// returns a value.
IpAddress ip(std::string_view text) {
    const auto a = parse_ip(text);
    EXPECT_TRUE(a) << text;
    return a.value_or(IpAddress{});
}

// The keys are joined by single spaces in the order prefix_keys gives them, so one comparison pins
// their number, their spelling and their order, the narrowest first.
std::string keys_of(std::string_view text) {
    std::string s;
    for (const PrefixKey& k : prefix_keys(ip(text))) s += (s.empty() ? "" : " ") + k.key;
    return s;
}

TEST(ClientAddress, IsCountedUnderItsAddressAndItsWiderPrefixes) {
    EXPECT_EQ(keys_of("192.0.2.77"), "192.0.2.77 192.0.2.0/24");
    EXPECT_EQ(keys_of("::ffff:192.0.2.77"), "192.0.2.77 192.0.2.0/24") << "mapped is the IPv4 client";
    // An IPv6 client has no key for its full address: the narrowest is its /64. The /56 keeps only
    // the upper 8 bits of the fourth group, so bbcc becomes bb00, and the /48 drops that group
    // altogether.
    EXPECT_EQ(keys_of("2001:db8:aa:bbcc:1:2:3:4"), "2001:db8:aa:bbcc::/64 2001:db8:aa:bb00::/56 2001:db8:aa::/48");
    EXPECT_EQ(keys_of("[2001:db8::1]"), "2001:db8::/64 2001:db8::/56 2001:db8::/48");
    // Only a bare address is read, though brackets around an IPv6 one are allowed. A port or a
    // zone makes the text no address; the ports in a proxy's header are dealt with before this, as
    // the Forwarded test shows.
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "example.org", "unknown", "_hidden", "1.2.3.4:80", "::1%lo"})
        EXPECT_FALSE(parse_ip(bad)) << bad;
    // An IPv6 host needs brackets in a URL, or its colons would be read as the start of a port.
    EXPECT_EQ(url_host("::"), "[::]");
    EXPECT_EQ(url_host("127.0.0.1"), "127.0.0.1");
    EXPECT_TRUE(is_loopback(ip("127.3.4.5")));
    EXPECT_TRUE(is_loopback(ip("::1")));
    EXPECT_FALSE(is_loopback(ip("10.0.0.1")));
}

TEST(ClientAddress, PrefixesContainTheirNetworkOnly) {
    const Prefix net = *parse_prefix("10.1.0.0/16");
    EXPECT_TRUE(net.contains(ip("10.1.200.3")));
    EXPECT_FALSE(net.contains(ip("10.2.0.1")));
    EXPECT_FALSE(net.contains(ip("::ffff:10.2.0.1")));
    // Without a slash the prefix is the one address at its full width, so even the next address is
    // outside.
    const Prefix one = *parse_prefix("2001:db8::5");
    EXPECT_TRUE(one.contains(ip("2001:db8::5")));
    EXPECT_FALSE(one.contains(ip("2001:db8::6")));
    // A width may not exceed the family's own, 32 or 128 bits, and a slash must be followed by a
    // number.
    for (const char* bad : {"10.0.0.0/33", "10.0.0.0/", "10.0.0.0/x", "::/129", "nowhere"})
        EXPECT_FALSE(parse_prefix(bad)) << bad;
}

TEST(ClientAddress, EachWidthHasItsOwnBound) {
    PrefixCounts counts;
    // As the checks below use them: 2 for one address, 3 for a /24, 3 for a /56 and 4 for a /48.
    const PrefixBounds bounds{2, 3, 3, 4};
    // Three addresses of one /24: two each would fit, but the /24 holds three at most.
    counts.add(prefix_keys(ip("198.51.100.1")));
    counts.add(prefix_keys(ip("198.51.100.1")));
    // The question comes before the add and counts nothing itself. A key is full once its count
    // has reached the bound: the address stands at 2 of 2, while its /24 is at 2 of 3, so the
    // address is the one named.
    std::optional<PrefixKey> full = counts.full(prefix_keys(ip("198.51.100.1")), bounds);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->key, "198.51.100.1");
    counts.add(prefix_keys(ip("198.51.100.2")));
    full = counts.full(prefix_keys(ip("198.51.100.3")), bounds);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->key, "198.51.100.0/24");
    EXPECT_FALSE(counts.full(prefix_keys(ip("198.51.101.1")), bounds)) << "another /24";
    // IPv6: /64s inside one /56 meet the /56's bound; another /56 of the /48 still fits until
    // the /48's.
    PrefixCounts v6;
    for (const char* a : {"2001:db8:0:1::1", "2001:db8:0:2::1", "2001:db8:0:3::1"}) v6.add(prefix_keys(ip(a)));
    EXPECT_EQ(v6.full(prefix_keys(ip("2001:db8:0:4::1")), bounds)->key, "2001:db8::/56");
    // The fourth group 0100 differs from 0001 in its upper 8 bits, so this is a fresh /56, and the
    // /48 is at 3 of 4. Adding it brings the /48 to 4, and the next fresh /56, 0200, is refused by
    // the /48 alone.
    EXPECT_FALSE(v6.full(prefix_keys(ip("2001:db8:0:100::1")), bounds));
    v6.add(prefix_keys(ip("2001:db8:0:100::1")));
    EXPECT_EQ(v6.full(prefix_keys(ip("2001:db8:0:200::1")), bounds)->key, "2001:db8::/48");
    // Each add is matched by one remove with the same keys; only then does every width return to
    // zero and leave no entry behind.
    for (const char* a : {"2001:db8:0:1::1", "2001:db8:0:2::1", "2001:db8:0:3::1", "2001:db8:0:100::1"})
        v6.remove(prefix_keys(ip(a)));
    EXPECT_TRUE(v6.empty()) << "what is given back is forgotten";
}

// The client is the right-most entry that is not a trusted proxy, and only a trusted proxy's
// word counts: everything to the left of what the nearest proxy wrote is the client's to forge.
TEST(Forwarded, TheClientIsTheRightMostEntryNoTrustedProxyWrote) {
    const std::vector<Prefix> trusted = {*parse_prefix("127.0.0.1"), *parse_prefix("10.0.0.0/8")};
    using H = ForwardedHeader;
    struct Case {
        const char* peer;
        H kind;
        std::vector<std::string_view> values;
        const char* client;
    } cases[] = {
        {"127.0.0.1", H::x_forwarded_for, {"6.6.6.6, 198.51.100.7"}, "198.51.100.7"},
        {"127.0.0.1", H::x_forwarded_for, {"6.6.6.6, 198.51.100.7, 10.0.0.3"}, "198.51.100.7"},
        {"127.0.0.1", H::x_forwarded_for, {"6.6.6.6", "198.51.100.7"}, "198.51.100.7"},
        {"127.0.0.1", H::x_forwarded_for, {"198.51.100.7:5555"}, "198.51.100.7"},
        {"127.0.0.1", H::x_forwarded_for, {"[2001:db8::9]:443"}, "2001:db8::9"},
        {"127.0.0.1", H::x_forwarded_for, {"2001:db8::9"}, "2001:db8::9"},
        {"127.0.0.1", H::x_forwarded_for, {"6.6.6.6, garbage"}, "127.0.0.1"},
        {"127.0.0.1", H::x_forwarded_for, {}, "127.0.0.1"},
        {"127.0.0.1", H::x_forwarded_for, {"10.0.0.9, 10.0.0.3"}, "10.0.0.9"},
        {"198.51.100.50", H::x_forwarded_for, {"6.6.6.6"}, "198.51.100.50"},
        {"127.0.0.1", H::forwarded, {"for=6.6.6.6, for=198.51.100.7;proto=https"}, "198.51.100.7"},
        {"127.0.0.1", H::forwarded, {"for=6.6.6.6;by=10.0.0.1, For=\"[2001:db8::9]:4711\""}, "2001:db8::9"},
        {"127.0.0.1", H::forwarded, {"for=198.51.100.7, for=\"10.0.0.3:80\""}, "198.51.100.7"},
        {"127.0.0.1", H::forwarded, {"for=6.6.6.6, for=unknown"}, "127.0.0.1"},
        {"127.0.0.1", H::forwarded, {"for=6.6.6.6, proto=http"}, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (auto v : c.values) shown += std::string(v) + " | ";
        EXPECT_EQ(to_text(client_address(ip(c.peer), trusted, c.kind, c.values)), c.client) << c.peer << ": " << shown;
    }
}

TEST(Origin, OnlyTheRelaysOwnPagesAndProgramsMayOpenRooms) {
    struct Case {
        // No value means the request had no Origin header, as from a program that is not a
        // browser, and is let in. The text "null" is a header a browser does send, and it is
        // refused.
        std::optional<std::string_view> origin;
        const char* host;
        // Further origins to admit, compared with their scheme and without regard to case; "*"
        // admits any.
        std::vector<std::string> allowed;
        // For the relay's own pages the origin's host and port must equal the Host header whole,
        // so a longer name that merely starts with it fails. The scheme's default port may be left
        // out: https with :443 matches a bare host.
        bool ok;
    } cases[] = {
        {std::nullopt, "127.0.0.1:8000", {}, true},
        {"http://127.0.0.1:8000", "127.0.0.1:8000", {}, true},
        {"HTTP://Play.Example.org", "play.example.org", {}, true},
        {"https://play.example.org", "play.example.org", {}, true},
        {"https://play.example.org:443", "play.example.org", {}, true},
        {"http://[::1]:8000", "[::1]:8000", {}, true},
        {"http://evil.example", "127.0.0.1:8000", {}, false},
        {"http://127.0.0.1:9000", "127.0.0.1:8000", {}, false},
        {"https://play.example.org.evil.example", "play.example.org", {}, false},
        {"http://play.example.org", "play.example.org:8000", {}, false},
        {"null", "127.0.0.1:8000", {}, false},
        {"file://", "127.0.0.1:8000", {}, false},
        {"http://127.0.0.1:8000", "", {}, false},
        {"http://evil.example", "127.0.0.1:8000", {"https://friends.example"}, false},
        {"https://Friends.example", "127.0.0.1:8000", {"https://friends.example"}, true},
        {"http://evil.example", "127.0.0.1:8000", {"*"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(origin_allowed(c.origin, c.host, c.allowed), c.ok) << c.origin.value_or("(none)") << " at " << c.host;
}

TEST(RequestRoute, EachRequestLeadsWhereItShould) {
    RouteOptions main;
    main.trusted_proxies = {*parse_prefix("127.0.0.1")};
    // Copied after the proxies are set, so the two differ only in the listener flag, and a row
    // that changes between them shows that flag's effect.
    RouteOptions metrics = main;
    metrics.metrics_listener = true;
    using K = Route::Kind;
    struct Case {
        const char* method;
        const char* target;
        bool upgrade;
        std::optional<std::string_view> origin;
        const RouteOptions* options;
        K kind;
    } cases[] = {
        {"GET", "/", false, std::nullopt, &main, K::site},
        {"HEAD", "/page.js?x", false, std::nullopt, &main, K::site},
        {"GET", "/healthz", false, std::nullopt, &main, K::healthz},
        {"GET", "/healthz?x=1", false, std::nullopt, &metrics, K::healthz},
        {"GET", "/metrics", false, std::nullopt, &main, K::site},
        {"GET", "/metrics", false, std::nullopt, &metrics, K::metrics},
        {"GET", "/", false, std::nullopt, &metrics, K::no_such_path},
        {"POST", "/", false, std::nullopt, &main, K::method_not_allowed},
        {"GET", "/relay?new", true, std::nullopt, &main, K::upgrade},
        {"GET", "/relay?new", true, "http://127.0.0.1:8000", &main, K::upgrade},
        {"GET", "/relay?new", true, "http://evil.example", &main, K::other_origin},
        {"GET", "/?new", true, std::nullopt, &main, K::no_such_path},
        {"GET", "/relay?new", true, std::nullopt, &metrics, K::no_such_path},
        {"GET", "/relay?any", true, std::nullopt, &main, K::upgrade},
        {"GET", "/relay?any", false, std::nullopt, &main, K::waiting_count},
        {"HEAD", "/relay?any#x", false, std::nullopt, &main, K::waiting_count},
        {"GET", "/relay?anyone", false, std::nullopt, &main, K::site},
        {"GET", "/relay", false, std::nullopt, &main, K::site},
        {"POST", "/relay?any", false, std::nullopt, &main, K::method_not_allowed},
        {"GET", "/relay?any", false, std::nullopt, &metrics, K::no_such_path},
    };
    for (const Case& c : cases) {
        RequestHead head;
        head.method = c.method;
        head.target = c.target;
        head.upgrade = c.upgrade;
        head.origin = c.origin;
        head.host = "127.0.0.1:8000";
        // This peer is not among the trusted proxies, so the table's rows depend on method,
        // target, upgrade and origin alone.
        head.peer = *parse_ip("192.0.2.1");
        // The kinds are compared as ints so that a mismatch prints as numbers.
        EXPECT_EQ(static_cast<int>(route(head, *c.options).kind), static_cast<int>(c.kind)) << c.method << " " << c.target;
    }
    RequestHead proxied;
    proxied.method = "GET";
    proxied.target = "/";
    proxied.peer = *parse_ip("127.0.0.1");
    proxied.forwarded = {"6.6.6.6, 192.0.2.8"};
    const Route r = route(proxied, main);
    EXPECT_TRUE(r.proxied);
    EXPECT_EQ(to_text(r.client), "192.0.2.8");
}

}  // namespace
