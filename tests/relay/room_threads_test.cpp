// The rooms of several threads as pure code: the thread a name leads to, names drawn for a
// thread, and the bounds that rooms on several threads keep in common.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "relay/room_names.h"
#include "relay/room_threads.h"
#include "relay/rooms.h"

namespace {

using namespace relay;

TEST(RoomThreads, ANameDrawnForAThreadLeadsToIt) {
    for (const std::size_t threads : {1u, 2u, 4u, 7u, 256u}) {
        std::set<std::size_t> reached;
        for (std::size_t t = 0; t < std::min<std::size_t>(threads, 8); ++t) {
            for (const char* shard : {"", "eu2"}) {
                const std::string name = room_name_for_thread(shard, t, threads);
                EXPECT_EQ(thread_of_room(name, threads), t) << name << " of " << threads;
                EXPECT_TRUE(plausible_room_name(name)) << name;
                EXPECT_EQ(name.size(), std::string(shard).empty() ? 12u : 16u) << name;
                reached.insert(thread_of_room(name, threads));
            }
        }
        EXPECT_EQ(reached.size(), std::min<std::size_t>(threads, 8));
    }
    // Whatever a client sends names some thread.
    for (const std::string& any : {std::string(), std::string("x"), std::string(64, '-'), std::string("\xff\x00", 2)})
        EXPECT_LT(thread_of_room(any, 3), 3u);
}

TEST(RoomThreads, RoomsOnSeveralThreadsShareTheirBounds) {
    Limits limits;
    limits.max_rooms = 3;
    limits.rooms_per.address = 2;
    const auto quota = std::make_shared<RoomQuota>(limits.max_rooms, limits.rooms_per);
    int made = 0;
    const auto names = [&made] { return "r" + std::to_string(++made); };
    Rooms a(limits, names, quota), b(limits, names, quota);
    const Ask fresh{Ask::Kind::new_room, {}};
    const auto ending = [](const std::vector<Action>& out) {
        return out.size() == 1 && out[0].kind == Action::Kind::end ? static_cast<int>(out[0].ending) : 0;
    };
    EXPECT_EQ(ending(a.opened(1, "x", fresh, 0)), 0);
    EXPECT_EQ(ending(b.opened(1, "x", fresh, 0)), 0);
    EXPECT_EQ(ending(a.opened(2, "x", fresh, 0)), 4003) << "the address's third room, on either thread";
    EXPECT_EQ(ending(b.opened(2, "y", fresh, 0)), 0);
    EXPECT_EQ(ending(a.opened(3, "z", fresh, 0)), 4004) << "the relay's fourth room";
    EXPECT_EQ(quota->rooms(), 3u);
    EXPECT_EQ(a.rooms_from("x"), 2u);
    // A room that ends on one thread gives its place back to all of them.
    b.gone(1);
    EXPECT_EQ(b.rooms(), 1u);
    EXPECT_EQ(quota->rooms(), 2u);
    EXPECT_EQ(ending(a.opened(4, "x", fresh, 0)), 0);
    EXPECT_EQ(quota->rooms_from("x"), 2u);
}

}  // namespace
