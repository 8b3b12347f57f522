/*
 * Turns the relay's single stream back into two streams of messages, one for each player. next()
 * reads the pipe, split() cuts the bytes into records and feeds their contents to that player's
 * decoder, and the decoders give back whole messages. Reads need not line up with records: a
 * header or body cut short goes on with the next read, from the state kept in the members.
 */
#include "net/watched_room.h"

#include <algorithm>

namespace net {

bool WatchedRoom::open(const RoomLink& link, Clock::time_point deadline, std::function<void(unsigned)> on_watching,
                       std::string& error) {
    if (!open_relay(link, deadline, pipe_, error)) return false;
    pipe_->on_watching = std::move(on_watching);
    // As much as a relay keeps of a match by default, and the files.
    pipe_->hold_at_most(48u << 20);
    last_heard_ = Clock::now();
    return true;
}

void WatchedRoom::close() {
    if (pipe_) pipe_->close(std::chrono::milliseconds(0));
    pipe_.reset();
}

bool WatchedRoom::split(const uint8_t* bytes, std::size_t n) {
    while (n > 0) {
        if (left_ == 0) {
            head_[head_have_++] = *bytes++;
            --n;
            if (head_have_ < sizeof head_) continue;
            head_have_ = 0;
            // Length bytes 0x2C 0x01 0 0 make 0x012C, a record of 300 bytes. A length of 0 leaves
            // left_ at 0, so the next byte starts a new header.
            const std::size_t length = head_[1] | std::size_t{head_[2]} << 8 | std::size_t{head_[3]} << 16 |
                                       std::size_t{head_[4]} << 24;
            if ((head_[0] != 1 && head_[0] != 2) || length > most_record) {
                bad_ = "the relay sent the players' messages in a form this machine cannot read";
                return false;
            }
            seat_ = head_[0] - 1;
            left_ = length;
            continue;
        }
        const std::size_t take = std::min(n, left_);
        decoders_[seat_].feed(bytes, take);
        bytes += take;
        n -= take;
        left_ -= take;
    }
    return true;
}

Connection::Got WatchedRoom::next(int& seat, Message& out, int timeout_ms, std::string& error) {
    if (!pipe_) return error = "the connection to the relay is closed", Connection::Got::failed;
    for (;;) {
        // Messages already received go out before another read, player 1's first, so the order
        // between the two players is not kept.
        for (int s = 0; s < 2; ++s) {
            std::string bad;
            switch (decoders_[s].next(out, bad)) {
            case Decoder::Result::message: seat = s; return Connection::Got::message;
            case Decoder::Result::bad:
                error = "player " + std::to_string(s + 1) + "'s machine sent something this one cannot read: " + bad;
                return Connection::Got::failed;
            case Decoder::Result::none: break;
            }
        }
        if (!bad_.empty()) return error = bad_, Connection::Got::failed;
        uint8_t buffer[4096];
        std::size_t n = 0;
        switch (pipe_->read(buffer, sizeof buffer, n, timeout_ms, error)) {
        case Pipe::Read::failed: return Connection::Got::failed;
        case Pipe::Read::nothing: return Connection::Got::nothing;
        case Pipe::Read::bytes: break;
        }
        last_heard_ = Clock::now();
        if (!split(buffer, n)) return error = bad_, Connection::Got::failed;
        // The caller's wait is spent once: after bytes came, further reads take only what is there
        // already.
        timeout_ms = 0;
    }
}

}  // namespace net
