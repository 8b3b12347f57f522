/*
 * Sets up TCP connections from either side. A listener binds a port and hands out one connection
 * for each accept, while the joining side resolves a name and tries its addresses in turn until
 * one connects or the deadline passes. Both ways the connected socket goes to a pipe inside a
 * connection.
 */
#include "net/link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/quoted.h"
#include "net/tcp_pipe.h"

namespace net {

Listener::~Listener() { close(); }

void Listener::close() {
    if (fd_ >= 0) ::close(fd_);
    // The -1 marks the listener as closed, so the destructor can run after an explicit close
    // without closing the descriptor twice.
    fd_ = -1;
}

bool Listener::open(uint16_t port, std::string& error) {
    // Both IPv6 and IPv4 where the system has IPv6, IPv4 alone where it has not.
    int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1, off = 0;
    bool bound = false;
    if (fd >= 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_any;
        a.sin6_port = htons(port);
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        // Only a system without usable IPv6 goes on to IPv4. Another failure, such as a port
        // already in use, ends here, and its text is taken before the close can change errno.
        if (!bound && errno != EAFNOSUPPORT && errno != EADDRNOTAVAIL) {
            error = "cannot wait on port " + std::to_string(port) + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (!bound) ::close(fd);
    }
    if (!bound) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(port);
        if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            error = "cannot wait on port " + std::to_string(port) + ": " + std::strerror(errno);
            if (fd >= 0) ::close(fd);
            return false;
        }
    }
    if (::listen(fd, 4) != 0) {
        error = std::string("cannot wait for the other machine: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    // Read back from the socket, because for port 0 the system picks the number. It comes in
    // network order: the bytes 14 32 (hex) are port 5170.
    port_ = ntohs(a.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&a)->sin6_port
                                          : reinterpret_cast<sockaddr_in*>(&a)->sin_port);
    fd_ = fd;
    return true;
}

Connection Listener::accept(int timeout_ms) {
    if (fd_ < 0) return Connection();
    pollfd p{fd_, POLLIN, 0};
    int ready;
    do ready = ::poll(&p, 1, timeout_ms);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0) return Connection();
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // The listening socket does not block, so a client that left after the poll makes this fail
    // rather than wait for the next one.
    const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    if (fd < 0) return Connection();
    // Named now, while it is there: one that has gone by the time it is told of has no name.
    return Connection(std::make_unique<TcpPipe>(fd, numeric_name(reinterpret_cast<sockaddr*>(&address), length)));
}

bool connect_to(const Address& to, Clock::time_point deadline, Connection& out, std::string& error) {
    const std::string where = host::escaped(to.host) + ":" + std::to_string(to.port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int e = ::getaddrinfo(to.host.c_str(), std::to_string(to.port).c_str(), &hints, &found); e != 0) {
        error = "cannot find the machine " + host::quote(to.host) + ": " + ::gai_strerror(e);
        return false;
    }
    // This stands when the loop never gets as far as a connect attempt.
    std::string why = "no address";
    for (addrinfo* a = found; a && Clock::now() < deadline; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        int result = ::connect(fd, a->ai_addr, a->ai_addrlen);
        // A non-blocking connect usually ends later: the socket turns writable once the attempt is
        // decided, and SO_ERROR then tells whether it succeeded.
        if (result != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int ready;
            do ready = ::poll(&p, 1, millis_until(deadline));
            while (ready < 0 && errno == EINTR);
            // Stays in place if the poll runs out of time, which gives "it does not answer" below.
            int failure = ETIMEDOUT;
            socklen_t length = sizeof failure;
            if (ready > 0) ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length);
            // Put into errno so that a late failure and an immediate one are reported by the same
            // line.
            errno = failure;
            result = failure == 0 ? 0 : -1;
        }
        if (result == 0) {
            ::freeaddrinfo(found);
            out = Connection(std::make_unique<TcpPipe>(fd, ""));
            return true;
        }
        // Each failed address overwrites the reason, so the error names the last one tried.
        why = errno == ETIMEDOUT ? "it does not answer" : std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    error = "cannot join " + where + ": " + why;
    return false;
}

}  // namespace net
