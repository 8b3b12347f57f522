// The two machines meeting over TCP on POSIX sockets: the listening one's listener, the joining
// one's connect; either way the connection is a TCP pipe (tcp_pipe.h).
#pragma once

#include <cstdint>
#include <string>

#include "net/address.h"
#include "net/connection.h"

namespace net {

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
