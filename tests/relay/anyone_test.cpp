// Players who ask for anyone: paired in the order they came, never with one who has left, within
// their address's bounds, and told why a wait that nobody answered ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relay/address.h"
#include "relay/rooms.h"
#include "rooms_fixture.h"

namespace {

using namespace relay;

Ask anyone() { return {Ask::Kind::anyone, {}}; }

using rooms_fixture::Fixture;
using rooms_fixture::show;

TEST(Anyone, ArePairedInTheOrderTheyCameAndPlayAsInAnyRoom) {
    Fixture f;
    EXPECT_EQ(show(f.rooms.opened(1, "a", anyone(), 0)), "1 <- \"waiting\"") << "no room's name";
    EXPECT_EQ(show(f.rooms.opened(2, "b", anyone(), 0)), "1 <- \"paired 1\"; 2 <- \"paired 2\"");
    EXPECT_EQ(f.rooms.waiting_for_anyone(), 0u);
    EXPECT_EQ(show(f.rooms.opened(3, "c", anyone(), 1)), "3 <- \"waiting\"");
    EXPECT_EQ(show(f.rooms.opened(4, "d", anyone(), 2)), "3 <- \"paired 1\"; 4 <- \"paired 2\"");
    EXPECT_EQ(show(f.rooms.opened(5, "e", anyone(), 3)), "5 <- \"waiting\"");
    EXPECT_EQ(show(f.rooms.opened(6, "f", anyone(), 4)), "5 <- \"paired 1\"; 6 <- \"paired 2\"");
    EXPECT_EQ(show(f.rooms.opened(7, "g", anyone(), 5)), "7 <- \"waiting\"");
    EXPECT_EQ(f.rooms.waiting_for_anyone(), 1u);
    EXPECT_EQ(f.rooms.rooms(), 4u);
    EXPECT_EQ(f.rooms.waiting(), 1u);
    // From here a stranger's room is a room like any other.
    EXPECT_EQ(show(f.rooms.message(3, false, 36, 6)), "3 -> 4");
    EXPECT_EQ(show(f.rooms.message(4, true, 5, 6)), "3 ends 4005; 4 ends 4008");
    EXPECT_EQ(show(f.rooms.gone(1)), "2 ends 4005");
    // Nobody joins a stranger's room by its name, waiting or paired, nor is a made room's
    // waiting player a stranger to pair.
    EXPECT_EQ(show(f.rooms.opened(8, "h", {Ask::Kind::join, "r4"}, 7)), "8 ends 4001");
    EXPECT_EQ(show(f.rooms.opened(9, "h", {Ask::Kind::join, "r3"}, 7)), "9 ends 4001");
    EXPECT_EQ(show(f.rooms.opened(10, "h", {Ask::Kind::new_room, {}}, 7)), "10 <- \"room r5\"");
    EXPECT_EQ(show(f.rooms.opened(11, "i", anyone(), 8)), "7 <- \"paired 1\"; 11 <- \"paired 2\"");
}

// One who stops waiting (closes, fails, is too slow, breaks the protocol) is out of the queue
// at once: the next to ask waits, or meets the one behind.
TEST(Anyone, OneWhoLeavesTheQueueIsNeverPaired) {
    struct Case {
        const char* what;
        std::vector<Action> (*leave)(Rooms&, Connection);
    } cases[] = {
        {"gone", [](Rooms& r, Connection c) { return r.gone(c, 1); }},
        {"too slow", [](Rooms& r, Connection c) { return r.too_slow(c, 1); }},
        {"binary while waiting", [](Rooms& r, Connection c) { return r.message(c, false, 4, 1); }},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.rooms.opened(1, "a", anyone(), 0);
        f.rooms.opened(2, "b", anyone(), 0);  // paired with 1
        f.rooms.opened(3, "c", anyone(), 0);
        f.rooms.opened(4, "d", anyone(), 0);  // paired with 3
        f.rooms.opened(5, "e", anyone(), 0);
        c.leave(f.rooms, 5);
        EXPECT_EQ(f.rooms.waiting_for_anyone(), 0u) << c.what;
        EXPECT_EQ(f.rooms.rooms_from("e"), 0u) << c.what;
        EXPECT_EQ(show(f.rooms.opened(6, "f", anyone(), 2)), "6 <- \"waiting\"") << c.what;
        f.rooms.opened(7, "g", anyone(), 2);
        f.rooms.gone(6, 3);
        EXPECT_EQ(show(f.rooms.opened(8, "h", anyone(), 3)), "8 <- \"waiting\"")
            << c.what << ": 6 and 7 were paired, their room's end frees no stranger";
        EXPECT_EQ(show(f.rooms.opened(9, "h", anyone(), 4)), "8 <- \"paired 1\"; 9 <- \"paired 2\"") << c.what;
    }
}

// A wait makes a room of the one who waits, within the bounds on rooms made from its address
// and wider prefixes and on rooms in all; the one it is paired with makes none.
TEST(Anyone, AWaitIsARoomMadeWithinTheRoomsBounds) {
    struct Case {
        const char* what;
        Limits limits;
        const char* said;
    } cases[] = {
        {"its address has made its rooms", [] { Limits l; l.rooms_per.address = 1; return l; }(), "3 ends 4003"},
        {"its /24 has made its rooms", [] { Limits l; l.rooms_per.v4_24 = 1; return l; }(), "3 ends 4003"},
        {"the relay is full", [] { Limits l; l.max_rooms = 1; return l; }(), "3 ends 4004"},
        {"within every bound", Limits{}, "3 <- \"waiting\""},
    };
    const auto keys = [](const char* a) { return prefix_keys(*parse_ip(a)); };
    for (const Case& c : cases) {
        Fixture f(c.limits);
        f.rooms.opened(1, keys("198.51.100.1"), {Ask::Kind::new_room, {}}, 0);
        // Joining made no room of 2's address: it may still wait for a stranger.
        f.rooms.opened(2, keys("203.0.113.2"), {Ask::Kind::join, "r1"}, 0);
        EXPECT_EQ(show(f.rooms.opened(3, keys(c.limits.rooms_per.v4_24 == 1 ? "198.51.100.3" : "198.51.100.1"),
                                      anyone(), 0)),
                  c.said)
            << c.what;
        const bool waits = std::string(c.said).find("waiting") != std::string::npos;
        EXPECT_EQ(f.rooms.waiting_for_anyone(), waits ? 1u : 0u) << c.what;
        // The second of a pair makes no room: it is paired whatever its address has made.
        if (waits) {
            EXPECT_EQ(show(f.rooms.opened(4, keys("198.51.100.1"), anyone(), 0)), "3 <- \"paired 1\"; 4 <- \"paired 2\"");
            EXPECT_EQ(f.rooms.rooms_from("198.51.100.1"), 2u) << "the wait's room counts on, paired";
        }
    }
}

// A wait nobody answered ends after the waiting room's life, told as its own reason; a stranger's
// paired room lives by the idle time as any other.
TEST(Anyone, AWaitNobodyAnsweredEndsSayingSo) {
    Limits l;
    l.idle = 10'000;
    l.waiting = 2'000;
    Fixture f(l);
    std::vector<RoomEnded> ended;
    f.rooms.on_end([&](const RoomEnded& r) { ended.push_back(r); });
    f.rooms.opened(1, "a", anyone(), 0);
    f.rooms.opened(2, "b", anyone(), 1'000);
    f.rooms.opened(3, "c", anyone(), 1'500);
    EXPECT_EQ(show(f.rooms.tick(3'499)), "");
    EXPECT_EQ(show(f.rooms.tick(3'500)), "3 ends 4010");
    EXPECT_EQ(f.rooms.waiting_for_anyone(), 0u);
    EXPECT_EQ(show(f.rooms.tick(10'999)), "");
    EXPECT_EQ(show(f.rooms.tick(11'000)), "1 ends 4006; 2 ends 4006");
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].ending, Ending::nobody_came);
    EXPECT_EQ(reason(Ending::nobody_came), "nobody came to play");
}

}  // namespace
