// A connection to the other machine: the lockstep's frames over a pipe, whichever transport
// carries its bytes (TCP of our own, a relay's WebSocket).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/pipe.h"
#include "net/protocol.h"

namespace net {

using Clock = std::chrono::steady_clock;

// Both machines send at every round, and a ping when they have sent nothing for a while, so a
// machine that hears nothing for this long has lost the other one.
constexpr auto silence_limit = std::chrono::seconds(4);
constexpr auto ping_after = std::chrono::milliseconds(500);

class Connection {
public:
    Connection() = default;
    explicit Connection(std::unique_ptr<Pipe> pipe);
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    bool open() const { return pipe_ != nullptr; }
    // Sends the frame of `m`, waiting at most `patience` for room; false with the line to say.
    bool send(const Message& m, std::string& error, std::chrono::milliseconds patience = std::chrono::seconds(4));
    enum class Got { message, nothing, failed };
    // The next message: one already read, else what arrives within `timeout_ms` (0: only what
    // is there). `failed` with the line to say when the connection is gone or brought garbage.
    Got receive(Message& out, int timeout_ms, std::string& error);
    // When the other machine was last heard from, and this one last sent to it.
    Clock::time_point last_heard() const { return last_heard_; }
    Clock::time_point last_sent() const { return last_sent_; }
    // Who is at the other end, for messages: over TCP its numeric address.
    std::string peer_name() const;
    void close();
    // Ends the connection, giving what was sent at most `linger` to reach the other end.
    void close_gently(std::chrono::milliseconds linger);

private:
    std::unique_ptr<Pipe> pipe_;
    Decoder decoder_;
    std::vector<uint8_t> out_;
    Clock::time_point last_heard_ = Clock::now(), last_sent_ = Clock::now();
};

}  // namespace net
