// The wire between the two machines: TCP on POSIX sockets, with TCP_NODELAY so that a round's
// few bytes leave at once, non-blocking, and no SIGPIPE when the other end has gone.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "net/address.h"
#include "net/protocol.h"

namespace net {

using Clock = std::chrono::steady_clock;

// A connection to the other machine, and the messages that come over it.
class Connection {
public:
    Connection() = default;
    explicit Connection(int fd);
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    bool open() const { return fd_ >= 0; }
    // Sends the frame of `m`, waiting at most `patience` for room; false with the line to say.
    bool send(const Message& m, std::string& error, std::chrono::milliseconds patience = std::chrono::seconds(4));
    enum class Got { message, nothing, failed };
    // The next message: one already read, else what arrives within `timeout_ms` (0: only what
    // is there). `failed` with the line to say when the connection is gone or brought garbage.
    Got receive(Message& out, int timeout_ms, std::string& error);
    // When the other machine was last heard from, and this one last sent to it.
    Clock::time_point last_heard() const { return last_heard_; }
    Clock::time_point last_sent() const { return last_sent_; }
    // The other end's address, numeric.
    std::string peer_name() const;
    void close();
    // Says it sends no more, and reads on for at most `linger` until the other end closes too: a
    // socket closed with bytes unread resets the connection, and the other machine would lose
    // what it has not read yet.
    void close_gently(std::chrono::milliseconds linger);

private:
    int fd_ = -1;
    Decoder decoder_;
    std::vector<uint8_t> out_;
    Clock::time_point last_heard_ = Clock::now(), last_sent_ = Clock::now();
};

// Where the listening machine waits for the joining one, on every address of the machine.
class Listener {
public:
    Listener() = default;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener();
    bool open(uint16_t port, std::string& error);
    uint16_t port() const { return port_; }
    // A machine that connected: within `timeout_ms` (-1: however long it takes), else none.
    Connection accept(int timeout_ms);
    void close();

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// Connects to the machine at `to` before `deadline`; false with the line to say.
bool connect_to(const Address& to, Clock::time_point deadline, Connection& out, std::string& error);

}  // namespace net
