// A spectator's connection to a room: the relay sends both players' byte streams as one, each of
// their messages a record (the player's number, 1 or 2; the length in four bytes, low byte first;
// the bytes), and each player's bytes are read here as the lockstep's frames, as the other player
// reads them. Nothing is ever sent back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/connection.h"
#include "net/protocol.h"
#include "net/relay_pipe.h"
#include "net/room_link.h"

namespace net {

class WatchedRoom {
public:
    // Opens the watch link's WebSocket before `deadline`; `on_watching` is told how many watch.
    bool open(const RoomLink& link, Clock::time_point deadline, std::function<void(unsigned)> on_watching,
              std::string& error);
    // The next message of either player (`seat` 0 for player 1, 1 for player 2) within `timeout_ms`.
    Connection::Got next(int& seat, Message& out, int timeout_ms, std::string& error);
    Clock::time_point last_heard() const { return last_heard_; }
    void close();

    // The longest record the relay passes: a message of the most it takes.
    static constexpr std::size_t most_record = 64 * 1024 + 1024;

private:
    std::unique_ptr<RelayPipe> pipe_;
    Decoder decoders_[2];
    uint8_t head_[5] = {};
    std::size_t head_have_ = 0;
    std::size_t left_ = 0;  // bytes of the record being read still to come
    int seat_ = 0;
    Clock::time_point last_heard_ = Clock::now();
    std::string bad_;

    // Splits what was read into the players' streams; false with `bad_` on a record that is none.
    bool split(const uint8_t* bytes, std::size_t n);
};

}  // namespace net
