// The rooms as pure code: who is in which room, what each message leads to, when a room ends.
// The server hands in what happens on its connections and carries out the actions it gets back;
// nothing here touches a socket or a clock, so the fuzz target drives it as the server does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "relay/close_codes.h"
#include "relay/kept_match.h"
#include "relay/prefix_counts.h"
#include "relay/room_quota.h"
#include "relay/upgrade_target.h"

namespace relay {

using Connection = std::uint64_t;
using Millis = std::int64_t;  // a steady clock's milliseconds

struct Limits {
    std::size_t max_rooms = 1000;
    // Rooms made from one address and from each wider prefix it is in, at once.
    PrefixBounds rooms_per;
    Millis idle = 300'000;
    // A room that waits for its second player has much less: whoever made it and went away
    // cannot hold its place for as long as a match may last.
    Millis waiting = 120'000;
    // The clients send at most 64 KiB a message; a little more leaves room for a client's own
    // rounding, anything past it is a fault.
    std::size_t max_message = 64 * 1024 + 1024;
    // What a room keeps for its spectators: a match takes about 0.35 MB a minute (README.md),
    // so this holds one of well over an hour; past it the match can no longer be watched.
    std::size_t watch_bytes = 32u << 20;
    // What all rooms of the relay keep at once (RoomQuota's count): a relay full of long matches
    // stays within a machine's memory, the rooms whose matches grow past it no longer watchable.
    std::size_t watch_bytes_in_all = std::size_t{2} << 30;
    // Spectators of one room, and of all rooms (this relay's RoomQuota), at once.
    std::size_t max_watchers = 16;
    std::size_t max_watchers_in_all = 4096;
};

struct Action {
    enum class Kind {
        text,     // send `text` to `to`
        forward,  // pass the binary message just read from `from` to `to`, as it is
        end,      // close `to` with `ending`; the relay forgets it
        feed,     // `to`, a spectator, has more of its room's kept match to read (kept_for)
    } kind;
    Connection to = 0;
    Connection from = 0;
    std::string text;
    Ending ending = Ending::protocol_error;
};

// What the relay says of a room that has ended; its name and its maker's address only for an
// operator who asks for them.
struct RoomEnded {
    std::string name;
    std::string address;
    Millis made = 0, paired = -1, ended = 0;  // paired is -1 for a room that never was
    Ending ending = Ending::other_left;       // the reason its cause was given
    std::uint64_t bytes = 0;                  // passed between the two, both ways
};

class Rooms {
public:
    using NameSource = std::function<std::string()>;

    // `quota` bounds the rooms in all and per prefix; rooms on several threads share one. Without
    // one these rooms have their own.
    Rooms(Limits limits, NameSource names, std::shared_ptr<RoomQuota> quota = nullptr);

    // A WebSocket opened on the relay path with `ask`, from the client counted under `keys`
    // (prefix_keys: its address first, then the wider prefixes).
    std::vector<Action> opened(Connection c, const std::vector<PrefixKey>& keys, const Ask& ask, Millis now);
    // The same from a client counted by one key alone.
    std::vector<Action> opened(Connection c, std::string_view address, const Ask& ask, Millis now);
    // A whole message read from `c`, or, for one growing past the bound, its size so far;
    // `bytes` are its bytes, kept for the room's spectators (zeros of `size` when not given).
    std::vector<Action> message(Connection c, bool text, std::size_t size, Millis now, std::string_view bytes = {});
    // The same, its actions appended to `out` (whose space the caller keeps from one to the next).
    void message(Connection c, bool text, std::size_t size, Millis now, std::string_view bytes, std::vector<Action>& out);
    // `c` can take no more: its reader lags too far behind.
    std::vector<Action> too_slow(Connection c, Millis now = -1);
    // `c` went away (closed, failed, timed out). Nothing for one already ended.
    std::vector<Action> gone(Connection c, Millis now = -1);
    // The rooms with no message either way for the idle time are closed.
    std::vector<Action> tick(Millis now);

    // Called with each room as it ends, after the actions that end it are decided.
    void on_end(std::function<void(const RoomEnded&)> f) { on_end_ = std::move(f); }

    std::size_t rooms() const { return rooms_.size(); }
    std::size_t waiting() const { return rooms_.size() - paired_; }
    std::size_t connections() const { return seats_.size(); }
    // Spectators in these rooms, and what the room of the spectator `c` keeps for it (none for a
    // connection that is no spectator, or whose room no longer keeps its match).
    std::size_t watchers() const { return watchers_; }
    std::shared_ptr<KeptMatch> kept_for(Connection c) const;
    // Players waiting for a stranger, who would be paired with the next to ask.
    std::size_t waiting_for_anyone() const { return queue_.size(); }
    // Rooms made from the prefix `key` (an address, or a wider prefix's key) still open.
    std::size_t rooms_from(std::string_view key) const;
    const Limits& limits() const { return limits_; }

private:
    struct Room {
        std::vector<PrefixKey> creator;
        Connection first = 0, second = 0;  // second is 0 while the room waits
        Millis made = 0, paired = -1, last = 0;
        std::uint64_t bytes = 0;
        // A room made for a stranger: its name is never told, and it is in the queue (at
        // `queued`) until its second player comes.
        bool anyone = false;
        std::uint64_t queued = 0;
        std::vector<Connection> watchers;
        std::shared_ptr<KeptMatch> kept;  // none once the match grew past what is kept
    };
    struct Seat {
        std::string room;
        bool watcher = false;
    };

    std::vector<Action> make_room(Connection c, const std::vector<PrefixKey>& keys, bool anyone, Millis now);
    // `name` is a copy: the queue's own, which it may be, goes as the room leaves the queue.
    std::vector<Action> pair(std::string name, Connection c, Millis now);
    std::vector<Action> watch(Connection c, const std::string& name);
    // Keeps a message of `player` for the spectators, within the room's bound.
    void keep(Room& room, int player, std::size_t size, std::string_view bytes, std::vector<Action>& out);
    // Ends the spectator `c` of `room` (with `ending`, unless it went away by itself).
    void drop_watcher(Room& room, Connection c, const Ending* ending, std::vector<Action>& out);
    // "watching N" to everyone in the room.
    void tell_watching(const Room& room, std::vector<Action>& out) const;
    void close_room(const std::string& name, Connection cause, Ending cause_ending, Ending other_ending,
                    std::vector<Action>& out, Millis now = -1);

    Limits limits_;
    NameSource names_;
    // Before the rooms, so that it outlives them: a room's kept match gives its bytes back to it.
    std::shared_ptr<RoomQuota> quota_;
    std::map<std::string, Room, std::less<>> rooms_;
    std::unordered_map<Connection, Seat> seats_;
    // The rooms waiting for a stranger, oldest first: the next to ask is paired with the first.
    // Pairing the first two who ask keeps it to one at most; it is a queue so that an order of
    // arrival stays the rule whatever comes to hold one back.
    std::map<std::uint64_t, std::string> queue_;
    std::uint64_t next_queued_ = 1;
    std::size_t paired_ = 0;
    std::size_t watchers_ = 0;
    Millis latest_ = 0;  // the latest time handed in, for the ends of rooms events bring without one
    std::function<void(const RoomEnded&)> on_end_;
};

}  // namespace relay
