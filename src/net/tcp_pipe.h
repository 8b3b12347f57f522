// A TCP socket of our own as the lockstep's pipe: non-blocking, with TCP_NODELAY so that a
// round's few bytes leave at once, and no SIGPIPE when the other end has gone.
#pragma once

#include <sys/socket.h>

#include <string>

#include "net/pipe.h"

namespace net {

class TcpPipe final : public Pipe {
public:
    // Takes `fd`, a connected socket. `name`: the other end's, when it was taken at the
    // connection; "" to ask the socket when a message needs it.
    TcpPipe(int fd, std::string name);
    TcpPipe(const TcpPipe&) = delete;
    TcpPipe& operator=(const TcpPipe&) = delete;
    ~TcpPipe() override;
    Read read(uint8_t* buffer, std::size_t size, std::size_t& got, int timeout_ms, std::string& error) override;
    // A full send buffer is waited out until `deadline`: the other machine is slow to read, not gone.
    bool write(const uint8_t* data, std::size_t size, Clock::time_point deadline, std::string& error) override;
    std::string peer_name() const override;
    // With a linger, says it sends no more and reads on until the other end closes too: a socket
    // closed with bytes unread resets the connection, and the other machine would lose what it
    // has not read yet.
    void close(std::chrono::milliseconds linger) override;

private:
    int fd_;
    std::string name_;
};

// What is left until `deadline`, as poll() takes it: whole milliseconds, 0 once it has passed,
// at most a minute.
int millis_until(Pipe::Clock::time_point deadline);

// A socket address as the messages name it: numeric, with its port; IPv6 in brackets.
std::string numeric_name(const sockaddr* address, socklen_t length);

}  // namespace net
