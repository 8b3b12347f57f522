// Spectators in the rooms, as pure code: who is fed the kept match, who hears how many watch, what
// ends a spectator and what ends it alone; and the kept match's records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "relay/kept_match.h"
#include "relay/rooms.h"
#include "rooms_fixture.h"

namespace {

using namespace relay;
using rooms_fixture::show;

Ask watch(const std::string& room) { return {Ask::Kind::watch, room}; }

// Players 1 and 2 in room r1.
struct Paired {
    // The name maker captures this, so a Paired has to stay where it was built: a copy's rooms
    // would go on counting in the original. Without a quota given, the rooms get a null one.
    explicit Paired(Limits l = {}, std::shared_ptr<RoomQuota> quota = nullptr)
        : rooms(l, [this] { return "r" + std::to_string(++made); }, std::move(quota)) {
        // The counter goes from 0 to 1 here, so the first room is r1, the name the second player
        // joins by.
        rooms.opened(1, "a", {Ask::Kind::new_room, {}}, 0);
        rooms.opened(2, "b", {Ask::Kind::join, "r1"}, 0);
    }
    // Declared before rooms, so it is already 0 when the rooms are built with a name maker that
    // counts it up.
    int made = 0;
    Rooms rooms;
};

TEST(Watch, ASpectatorIsFedWhatThePlayersSendAndEveryoneHearsHowManyWatch) {
    Paired f;
    EXPECT_EQ(show(f.rooms.message(1, false, 3, 1, "abc")), "1 -> 2");
    // "fed" carries no bytes: it says that there is something to read for 7 in the kept match. The
    // newcomer is counted before the count is told, so it hears of itself.
    EXPECT_EQ(show(f.rooms.opened(7, "c", watch("r1"), 2)),
              "7 fed; 1 <- \"watching 1\"; 2 <- \"watching 1\"; 7 <- \"watching 1\"");
    const auto kept = f.rooms.kept_for(7);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->copy(0, 100), watch_record(1, "abc")) << "what came before it, kept since the pairing";
    EXPECT_EQ(show(f.rooms.message(2, false, 2, 3, "xy")), "2 -> 1; 7 fed");
    // The handle was taken before this message and still shows it, so it is the live match and not
    // a snapshot. The two records are 8 and 7 bytes, and asking for 100 gives those 15.
    EXPECT_EQ(kept->copy(0, 100), watch_record(1, "abc") + watch_record(2, "xy"));
    EXPECT_EQ(f.rooms.kept_for(1), nullptr) << "a player is fed nothing";
    EXPECT_EQ(f.rooms.watchers(), 1u);
    // Two players and one spectator: a spectator counts as a connection as well as a watcher.
    EXPECT_EQ(f.rooms.connections(), 3u);
    // Gone by itself, it hears nothing more; the players hear the count.
    EXPECT_EQ(show(f.rooms.gone(7, 4)), "1 <- \"watching 0\"; 2 <- \"watching 0\"");
    EXPECT_EQ(show(f.rooms.message(1, false, 1, 5, "z")), "1 -> 2") << "the match goes on as before";
}

TEST(Watch, WhatASpectatorSendsEndsItAloneWithItsReason) {
    struct Case {
        const char* what;
        bool text;
        std::size_t size;
        const char* ends;
    } cases[] = {
        {"a binary message", false, 36, "7 ends 4011; 1 <- \"watching 0\"; 2 <- \"watching 0\""},
        {"a text message", true, 5, "7 ends 4008; 1 <- \"watching 0\"; 2 <- \"watching 0\""},
        {"a message too large", false, 70000, "7 ends 4007; 1 <- \"watching 0\"; 2 <- \"watching 0\""},
    };
    // Each case gets a new room, since its spectator is gone afterwards.
    for (const Case& c : cases) {
        Paired f;
        f.rooms.opened(7, "c", watch("r1"), 1);
        // Only the size is passed here, with no bytes: 70000 alone is enough to be too large. No
        // "7 -> 1" may appear, as nothing from a spectator reaches the players.
        EXPECT_EQ(show(f.rooms.message(7, c.text, c.size, 2)), c.ends) << c.what;
        EXPECT_EQ(show(f.rooms.message(2, false, 4, 3, "keys")), "2 -> 1") << c.what;
        EXPECT_EQ(f.rooms.rooms(), 1u) << c.what;
    }
    // One that cannot keep up goes alone too.
    Paired f;
    f.rooms.opened(7, "c", watch("r1"), 1);
    EXPECT_EQ(show(f.rooms.too_slow(7, 2)), "7 ends 4009; 1 <- \"watching 0\"; 2 <- \"watching 0\"");
    EXPECT_EQ(f.rooms.rooms(), 1u);
}

TEST(Watch, TheBoundsOnSpectatorsAndWhatCannotBeWatched) {
    Limits l;
    l.max_watchers = 2;
    l.max_watchers_in_all = 3;
    const auto quota = std::make_shared<RoomQuota>(l.max_rooms, l.rooms_per, l.max_watchers_in_all);
    // Each Paired counts its own names and connections, so both have an r1 and may both have a 7.
    // Only the quota ties them together.
    Paired f(l, quota), other(l, quota);  // two threads' rooms, sharing the bound in all
    // Only the first six characters are compared, which leaves out the counts told after them.
    EXPECT_EQ(show(f.rooms.opened(7, "c", watch("r1"), 1)).substr(0, 6), "7 fed;");
    EXPECT_EQ(show(f.rooms.opened(8, "c", watch("r1"), 1)).substr(0, 6), "8 fed;");
    EXPECT_EQ(show(f.rooms.opened(9, "c", watch("r1"), 1)), "9 ends 4012") << "the room's bound";
    EXPECT_EQ(show(other.rooms.opened(7, "c", watch("r1"), 1)).substr(0, 6), "7 fed;");
    // This room has one spectator of its two, but 2 in the first and 1 here already make the 3
    // allowed in all.
    EXPECT_EQ(show(other.rooms.opened(8, "c", watch("r1"), 1)), "8 ends 4013") << "the relay's bound";
    f.rooms.gone(7, 2);
    EXPECT_EQ(show(other.rooms.opened(8, "c", watch("r1"), 3)).substr(0, 6), "8 fed;") << "a place given back";
    EXPECT_EQ(show(f.rooms.opened(10, "c", watch("nothere"), 3)), "10 ends 4001");
    // A stranger's room is nobody's to watch.
    f.rooms.opened(20, "d", {Ask::Kind::anyone, {}}, 3);
    f.rooms.opened(21, "e", {Ask::Kind::anyone, {}}, 3);
    // r2 is the next name the maker gives after r1. The refusal is the same 4001 as for a room
    // that does not exist.
    EXPECT_EQ(show(f.rooms.opened(22, "c", watch("r2"), 3)), "22 ends 4001");
}

TEST(Watch, AMatchPastTheKeptBoundCanNoLongerBeWatchedAndItsPlayersGoOn) {
    Limits l;
    // A record is its message and a head of 5 bytes, so messages of 40 add up to 45, 90 and then
    // 135, which is past 100. The third is still passed to the other player before the spectator
    // is let go.
    l.watch_bytes = 100;
    Paired f(l);
    f.rooms.opened(7, "c", watch("r1"), 1);
    EXPECT_EQ(show(f.rooms.message(1, false, 40, 2)), "1 -> 2; 7 fed");
    EXPECT_EQ(show(f.rooms.message(2, false, 40, 2)), "2 -> 1; 7 fed");
    EXPECT_EQ(show(f.rooms.message(1, false, 40, 3)),
              "1 -> 2; 7 ends 4014; 1 <- \"watching 0\"; 2 <- \"watching 0\"");
    // The room remembers that its match was given up: a later spectator hears 4014, not the 4001
    // of an unknown room.
    EXPECT_EQ(show(f.rooms.opened(8, "c", watch("r1"), 4)), "8 ends 4014");
    EXPECT_EQ(show(f.rooms.message(2, false, 40, 5)), "2 -> 1");
    // The bound of all rooms together: the room that would pass it is let go, another keeps on.
    Limits all;
    all.watch_bytes_in_all = 200;
    const auto quota = std::make_shared<RoomQuota>(all.max_rooms, all.rooms_per, all.max_watchers_in_all);
    Paired a(all, quota), b(all, quota);
    b.rooms.opened(7, "c", watch("r1"), 1);
    EXPECT_EQ(show(a.rooms.message(1, false, 150, 2)), "1 -> 2");
    // The first room keeps 150 + 5 = 155 bytes, and 60 + 5 more would make 220, past 200. The room
    // whose record does not fit loses its match, even though the other holds far more.
    EXPECT_EQ(show(b.rooms.message(1, false, 60, 2)), "1 -> 2; 7 ends 4014; 1 <- \"watching 0\"; 2 <- \"watching 0\"");
    EXPECT_EQ(show(a.rooms.message(1, false, 30, 3)), "1 -> 2");
    // 155 + 35 = 190: the record that did not fit was never left in the count, or the first room's
    // second message would have been past the bound too.
    EXPECT_EQ(quota->kept_bytes.load(), 190u);
}

TEST(Watch, ARoomThatEndsTellsItsSpectatorsTheMatchIsOver) {
    Paired f;
    f.rooms.opened(7, "c", watch("r1"), 1);
    f.rooms.opened(8, "c", watch("r1"), 1);
    // The spectators get a reason of their own and no falling count is told, as nobody stays in
    // the room to hear it.
    EXPECT_EQ(show(f.rooms.gone(2, 2)), "1 ends 4005; 7 ends 4015; 8 ends 4015");
    EXPECT_EQ(f.rooms.watchers(), 0u);
    // The ended ones are out of the books at once, without a call to gone for each.
    EXPECT_EQ(f.rooms.connections(), 0u);
    // A room that waits for its second player may be watched: its match is kept from the pairing.
    f.rooms.opened(3, "a", {Ask::Kind::new_room, {}}, 3);
    EXPECT_EQ(show(f.rooms.opened(9, "c", watch("r2"), 3)), "9 fed; 3 <- \"watching 1\"; 9 <- \"watching 1\"");
    // The pairing feeds the spectator nothing and does not repeat the count. Its first record
    // comes with the first message after it.
    EXPECT_EQ(show(f.rooms.opened(4, "b", {Ask::Kind::join, "r2"}, 4)), "3 <- \"paired 1\"; 4 <- \"paired 2\"");
    EXPECT_EQ(show(f.rooms.message(4, false, 2, 5, "hi")), "4 -> 3; 9 fed");
}

TEST(KeptMatch, RecordsAreThePlayerTheLengthAndTheBytesAcrossBlocksAndAreCounted) {
    // It stands outside the inner scope because the kept match holds a pointer to it and still
    // uses it while being destroyed.
    std::atomic<std::size_t> total{0};
    {
        KeptMatch kept(&total);
        // One byte for the player, then the length in four bytes, lowest first. The literal is
        // split because "a" and "b" are hex digits and would be read into the last escape, and its
        // size is given because it holds zero bytes.
        EXPECT_EQ(watch_record(2, "ab"), std::string("\x02\x02\x00\x00\x00" "ab", 7));
        const std::string big(KeptMatch::block + 10, 'q');
        kept.append(1, big);
        kept.append(2, "ab");
        // The first record is the long text and its head. The second is 7 bytes, head included.
        EXPECT_EQ(kept.size(), big.size() + 7 + watch_record_head);
        EXPECT_EQ(total.load(), kept.size());
        EXPECT_EQ(kept.copy(0, kept.size()), watch_record(1, big) + watch_record(2, "ab"));
        // The long record runs from 0 to 15 bytes past the first block's end, so the two bytes on
        // either side of that edge are all its text.
        EXPECT_EQ(kept.copy(KeptMatch::block - 2, 4), "qqqq") << "across the blocks";
        EXPECT_EQ(kept.copy(kept.size() - 2, 100), "ab") << "at most what there is";
        // An offset right at the end gives an empty string, so a reader that has caught up may
        // simply ask again.
        EXPECT_EQ(kept.copy(kept.size(), 100), "");
    }
    EXPECT_EQ(total.load(), 0u) << "given back as it goes";
}

}  // namespace
