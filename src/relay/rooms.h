// The rooms as pure code: who is in which room, what each message leads to, when a room ends.
// The server hands in what happens on its connections and carries out the actions it gets back;
// nothing here touches a socket or a clock, so the fuzz target drives it as the server does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "relay/close_codes.h"
#include "relay/upgrade_target.h"

namespace relay {

using Connection = std::uint64_t;
using Millis = std::int64_t;  // a steady clock's milliseconds

struct Limits {
    std::size_t max_rooms = 1000;
    std::size_t max_rooms_per_address = 8;
    Millis idle = 300'000;
    // The clients send at most 64 KiB a message; a little more leaves room for a client's own
    // rounding, anything past it is a fault.
    std::size_t max_message = 64 * 1024 + 1024;
};

struct Action {
    enum class Kind {
        text,     // send `text` to `to`
        forward,  // pass the binary message just read from `from` to `to`, as it is
        end,      // close `to` with `ending`; the relay forgets it
    } kind;
    Connection to = 0;
    Connection from = 0;
    std::string text;
    Ending ending = Ending::protocol_error;
};

class Rooms {
public:
    using NameSource = std::function<std::string()>;

    Rooms(Limits limits, NameSource names);

    // A WebSocket opened on the relay path with `ask`, from `address` (the key rooms per address
    // are counted by).
    std::vector<Action> opened(Connection c, std::string_view address, const Ask& ask, Millis now);
    // A whole message read from `c`, or, for one growing past the bound, its size so far.
    std::vector<Action> message(Connection c, bool text, std::size_t size, Millis now);
    // `c` can take no more: its reader lags too far behind.
    std::vector<Action> too_slow(Connection c);
    // `c` went away (closed, failed, timed out). Nothing for one already ended.
    std::vector<Action> gone(Connection c);
    // The rooms with no message either way for the idle time are closed.
    std::vector<Action> tick(Millis now);

    std::size_t rooms() const { return rooms_.size(); }
    std::size_t connections() const { return seats_.size(); }
    std::size_t rooms_from(std::string_view address) const;
    const Limits& limits() const { return limits_; }

private:
    struct Room {
        std::string creator_address;
        Connection first = 0, second = 0;  // second is 0 while the room waits
        Millis last = 0;
    };
    struct Seat {
        std::string room;
    };

    void close_room(const std::string& name, Connection cause, Ending cause_ending, Ending other_ending,
                    std::vector<Action>& out);

    Limits limits_;
    NameSource names_;
    std::map<std::string, Room, std::less<>> rooms_;
    std::unordered_map<Connection, Seat> seats_;
    std::map<std::string, std::size_t, std::less<>> per_address_;
};

}  // namespace relay
