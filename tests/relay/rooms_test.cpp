// The rooms as pure code: what each event leads to, with names from a counter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relay/room_log.h"
#include "relay/address.h"
#include "relay/rooms.h"
#include "rooms_fixture.h"

namespace {

using namespace relay;
using K = Action::Kind;

// The room stays empty because a new room gets its name from the namer given to Rooms, not from
// the one who asks.
Ask fresh() { return {Ask::Kind::new_room, {}}; }
Ask join(const std::string& room) { return {Ask::Kind::join, room}; }

using rooms_fixture::Fixture;
using rooms_fixture::show;

TEST(Rooms, TwoArePairedAndTheirBinaryMessagesPassBothWays) {
    Fixture f;
    // The arguments are the connection's number, its address, what it asks for, and the time now.
    // Time comes in with each event, so no test here has to sleep.
    EXPECT_EQ(show(f.rooms.opened(1, "a", fresh(), 0)), "1 <- \"room r1\"");
    EXPECT_EQ(show(f.rooms.opened(2, "b", join("r1"), 5)), "1 <- \"paired 1\"; 2 <- \"paired 2\"");
    EXPECT_EQ(show(f.rooms.message(1, false, 36, 10)), "1 -> 2");
    // 65536 bytes still pass. With the "too large" case below, 64 * 1024 + 1025 = 66561, this
    // brackets the limit.
    EXPECT_EQ(show(f.rooms.message(2, false, 65536, 10)), "2 -> 1");
    EXPECT_EQ(show(f.rooms.message(2, false, 0, 10)), "2 -> 1") << "an empty message is still one";
    EXPECT_EQ(f.rooms.rooms(), 1u);
    EXPECT_EQ(f.rooms.connections(), 2u);
}

// Each fault ends the room: the one who made it hears its reason, the other that it left.
TEST(Rooms, FaultsEndTheRoomWithTheirReasons) {
    // `paired` decides whether connection 1 joins before the fault, and so whether there is anyone
    // to hear 4005. In `ends` the offender comes first.
    struct Case {
        const char* what;
        bool paired;
        bool text;
        std::size_t size;
        const char* ends;
    } cases[] = {
        {"text after pairing", true, true, 5, "2 ends 4008; 1 ends 4005"},
        {"binary before pairing", false, false, 5, "2 ends 4008"},
        {"text before pairing", false, true, 5, "2 ends 4008"},
        {"too large", true, false, 64 * 1024 + 1025, "2 ends 4007; 1 ends 4005"},
        {"too large text", true, true, 1 << 30, "2 ends 4007; 1 ends 4005"},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Connection 2 makes the room and commits the fault. A result sorted by connection number
        // would put 1 first, so the expected strings pin the order as well.
        f.rooms.opened(2, "a", fresh(), 0);
        if (c.paired) f.rooms.opened(1, "b", join("r1"), 0);
        EXPECT_EQ(show(f.rooms.message(2, c.text, c.size, 1)), c.ends) << c.what;
        // The room, its connections and the address's count must all drop to zero, or ended rooms
        // would go on using up the limits.
        EXPECT_EQ(f.rooms.rooms(), 0u) << c.what;
        EXPECT_EQ(f.rooms.connections(), 0u) << c.what;
        EXPECT_EQ(f.rooms.rooms_from("a"), 0u) << c.what;
        EXPECT_EQ(show(f.rooms.message(2, false, 1, 2)), "") << c.what << ": an ended connection is forgotten";
        EXPECT_EQ(show(f.rooms.gone(2)), "") << c.what;
    }
}

TEST(Rooms, JoinsThatFindNoPlaceAreRefused) {
    Fixture f;
    f.rooms.opened(1, "a", fresh(), 0);
    f.rooms.opened(2, "b", join("r1"), 0);
    // Each refusal is a single action for the newcomer: a full room gives 4002, an unknown or
    // empty name 4001, and the pair inside hears nothing.
    EXPECT_EQ(show(f.rooms.opened(3, "c", join("r1"), 0)), "3 ends 4002");
    EXPECT_EQ(show(f.rooms.opened(4, "c", join("r9"), 0)), "4 ends 4001");
    EXPECT_EQ(show(f.rooms.opened(5, "c", join(""), 0)), "5 ends 4001");
    EXPECT_EQ(show(f.rooms.opened(6, "c", Ask{}, 0)), "6 ends 4008");
    EXPECT_EQ(show(f.rooms.message(1, false, 1, 0)), "1 -> 2") << "the room is as it was";
    // A room that has ended is unknown, so its name cannot be joined again.
    f.rooms.gone(2);
    EXPECT_EQ(show(f.rooms.opened(7, "c", join("r1"), 0)), "7 ends 4001");
}

TEST(Rooms, OneGoneTellsTheOtherAtOnce) {
    Fixture f;
    f.rooms.opened(1, "a", fresh(), 0);
    f.rooms.opened(2, "b", join("r1"), 0);
    // The one that left gets no action, having no connection to hear it on.
    EXPECT_EQ(show(f.rooms.gone(1)), "2 ends 4005");
    // Connection 2 was forgotten when the room ended, so the later report of its own end leads to
    // nothing, not to a second round of endings.
    EXPECT_EQ(show(f.rooms.gone(2)), "");
    // Gone while waiting: the room goes too, and its address may make another.
    f.rooms.opened(3, "a", fresh(), 0);
    EXPECT_EQ(show(f.rooms.gone(3)), "");
    EXPECT_EQ(f.rooms.rooms(), 0u);
    EXPECT_EQ(f.rooms.rooms_from("a"), 0u);
}

TEST(Rooms, ASlowReaderIsDroppedAndTheOtherTold) {
    Fixture f;
    f.rooms.opened(1, "a", fresh(), 0);
    f.rooms.opened(2, "b", join("r1"), 0);
    // Here the other is told before the slow one is ended, the reverse of the order for a fault.
    EXPECT_EQ(show(f.rooms.too_slow(2)), "1 ends 4005; 2 ends 4009");
}

TEST(Rooms, RoomsAreBoundedInAllAndPerAddress) {
    Limits l;
    l.max_rooms = 3;
    l.rooms_per.address = 2;
    Fixture f(l);
    EXPECT_EQ(show(f.rooms.opened(1, "a", fresh(), 0)), "1 <- \"room r1\"");
    EXPECT_EQ(show(f.rooms.opened(2, "a", fresh(), 0)), "2 <- \"room r2\"");
    EXPECT_EQ(show(f.rooms.opened(3, "a", fresh(), 0)), "3 ends 4003");
    // Joining is not making: the address may still join another's room.
    EXPECT_EQ(show(f.rooms.opened(4, "b", fresh(), 0)), "4 <- \"room r3\"");
    EXPECT_EQ(show(f.rooms.opened(5, "a", join("r3"), 0)), "4 <- \"paired 1\"; 5 <- \"paired 2\"");
    EXPECT_EQ(show(f.rooms.opened(6, "c", fresh(), 0)), "6 ends 4004");
    // A room ended gives its place back, in all and to its address.
    f.rooms.gone(1);
    EXPECT_EQ(f.rooms.rooms_from("a"), 1u);
    EXPECT_EQ(show(f.rooms.opened(7, "a", fresh(), 0)), "7 <- \"room r4\"");
}

TEST(Rooms, AnIdleRoomIsClosedAndMessagesKeepOneOpen) {
    Limits l;
    l.idle = 1000;
    Fixture f(l);
    f.rooms.opened(1, "a", fresh(), 0);      // waits from 0
    f.rooms.opened(2, "a", fresh(), 500);    // waits from 500
    f.rooms.opened(3, "b", join("r2"), 600);  // paired at 600
    // The limit is inclusive. At 999 the first room has been idle for 999 and stays; at 1000 it
    // goes, while the pair, active at 600, has been idle for only 400.
    EXPECT_EQ(show(f.rooms.tick(999)), "");
    EXPECT_EQ(show(f.rooms.tick(1000)), "1 ends 4006");
    // Without this message the pair would close at 600 + 1000 = 1600. With it the count starts
    // again at 1500: 900 at tick 2400, 1000 at tick 2500.
    f.rooms.message(2, false, 36, 1500);
    EXPECT_EQ(show(f.rooms.tick(2400)), "") << "a message either way is activity";
    EXPECT_EQ(show(f.rooms.tick(2500)), "2 ends 4006; 3 ends 4006");
    EXPECT_EQ(f.rooms.connections(), 0u);
}

TEST(Rooms, ARepeatedNameNeverPutsAStrangerInARoom) {
    Rooms rooms({}, [] { return std::string("same"); });
    rooms.opened(1, "a", fresh(), 0);
    // The namer gives "same" twice. The second maker is refused, not put into the first one's
    // room, and that room still waits alone.
    EXPECT_EQ(show(rooms.opened(2, "b", fresh(), 0)), "2 ends 4004");
    EXPECT_EQ(rooms.rooms(), 1u);
}

// Many addresses of one network together meet the network's bound, and a room made counts
// under every prefix of its maker until it ends.
TEST(Rooms, RoomsAreBoundedPerWiderPrefixToo) {
    Limits l;
    l.rooms_per = PrefixBounds{2, 3, 3, 4};
    Fixture f(l);
    const auto keys = [](const char* a) { return prefix_keys(*parse_ip(a)); };
    EXPECT_EQ(show(f.rooms.opened(1, keys("198.51.100.1"), fresh(), 0)), "1 <- \"room r1\"");
    EXPECT_EQ(show(f.rooms.opened(2, keys("198.51.100.2"), fresh(), 0)), "2 <- \"room r2\"");
    EXPECT_EQ(show(f.rooms.opened(3, keys("198.51.100.3"), fresh(), 0)), "3 <- \"room r3\"");
    EXPECT_EQ(show(f.rooms.opened(4, keys("198.51.100.4"), fresh(), 0)), "4 ends 4003") << "the /24 is full";
    EXPECT_EQ(show(f.rooms.opened(5, keys("198.51.101.4"), fresh(), 0)), "5 <- \"room r4\"");
    EXPECT_EQ(f.rooms.rooms_from("198.51.100.0/24"), 3u);
    f.rooms.gone(2);
    EXPECT_EQ(show(f.rooms.opened(6, keys("198.51.100.4"), fresh(), 0)), "6 <- \"room r5\"");
    // 125 /64s of one /56 are one /56.
    for (int i = 0; i < 3; ++i) {
        const std::string a = "2001:db8:0:" + std::to_string(i + 1) + "::1";
        EXPECT_EQ(f.rooms.opened(10 + i, keys(a.c_str()), fresh(), 0).front().kind, K::text) << a;
    }
    EXPECT_EQ(show(f.rooms.opened(20, keys("2001:db8:0:9::1"), fresh(), 0)), "20 ends 4003");
}

// A room waiting for its second player lives much less long than a paired one may sit idle, and
// each room's end is told with how long it waited and played and what passed.
TEST(Rooms, AWaitingRoomHasAShortLifeAndEveryEndIsTold) {
    Limits l;
    l.idle = 10'000;
    l.waiting = 2'000;
    Fixture f(l);
    std::vector<RoomEnded> ended;
    f.rooms.on_end([&](const RoomEnded& r) { ended.push_back(r); });
    f.rooms.opened(1, "a", fresh(), 0);
    f.rooms.opened(2, "a", fresh(), 0);
    f.rooms.opened(3, "b", join("r2"), 1'500);
    EXPECT_EQ(f.rooms.waiting(), 1u);
    f.rooms.message(3, false, 36, 1'600);
    f.rooms.message(2, false, 40, 1'700);
    EXPECT_EQ(show(f.rooms.tick(1'999)), "");
    EXPECT_EQ(show(f.rooms.tick(2'000)), "1 ends 4006") << "waiting: its own, shorter life";
    EXPECT_EQ(show(f.rooms.tick(11'000)), "");
    EXPECT_EQ(show(f.rooms.tick(11'700)), "2 ends 4006; 3 ends 4006") << "paired: the idle time";
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].name, "r1");
    EXPECT_EQ(ended[0].paired, -1);
    EXPECT_EQ(ended[0].ended, 2'000);
    EXPECT_EQ(ended[1].paired, 1'500);
    EXPECT_EQ(ended[1].bytes, 76u);
    EXPECT_EQ(room_line(ended[0], false), "zorvane-relay: room ended: waited 2.0 s, never paired, 4006 the room was idle too long");
    EXPECT_EQ(room_line(ended[1], false),
              "zorvane-relay: room ended: waited 1.5 s, paired 10.2 s, 76 bytes passed, 4006 the room was idle too long");
    EXPECT_EQ(room_line(ended[1], true).rfind("zorvane-relay: room ended (r2 from a): ", 0), 0u);
    EXPECT_EQ(room_line(ended[1], false).find("r2"), std::string::npos) << "no names unless asked";
}

}  // namespace
