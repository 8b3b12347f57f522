/*
 * Carries messages between the two machines over a TCP socket or a Pipe, and makes the connection
 * by waiting for the other machine or by calling it. Connection::send encodes a message and writes
 * the whole frame; receive feeds arriving bytes to the decoder until it yields a message.
 * Listener::accept and connect_to both hand over a Connection, which owns its descriptor or pipe
 * and closes it. The sockets are non-blocking, so waiting on them is done in poll.
 */
#include "net/link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/quoted.h"

namespace net {

namespace {

using std::chrono::milliseconds;

// Both lines begin with "the other machine ", which as_its in lockstep.cpp cuts off when it tells
// of a dropped connection; keep that beginning.
const char* const closed_line = "the other machine closed the connection";
const char* const silent_line = "the other machine stopped answering";

void ready_for_play(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A deadline already past gives 0, so poll only looks; a negative number would make it wait
// without end. One wait is capped at a minute.
int millis_until(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

std::string numeric_name(const sockaddr* address, socklen_t length) {
    char host[NI_MAXHOST] = "";
    char port[NI_MAXSERV] = "";
    if (::getnameinfo(address, length, host, sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "?";
    // An IPv4 machine that reached a listener of both kinds is named as IPv4 names it.
    std::string name = host;
    // An IPv4 address mapped into IPv6 loses the 7 characters of its prefix; the dot tells it from
    // a plain IPv6 address.
    if (name.rfind("::ffff:", 0) == 0 && name.find('.') != std::string::npos) name = name.substr(7);
    const bool v6 = name.find(':') != std::string::npos;
    // The brackets keep the colons of an IPv6 address apart from the one before the port.
    return (v6 ? "[" + name + "]" : name) + ":" + port;
}

}  // namespace

// Takes ownership of fd; a negative one, as a failed accept4 gives, makes a connection that is not
// open.
Connection::Connection(int fd) : fd_(fd) {
    if (fd_ >= 0) ready_for_play(fd_);
}

Connection::Connection(std::unique_ptr<Pipe> pipe) : pipe_(std::move(pipe)) {}

// The member initializers have run by now, so the close() inside the assignment finds nothing to
// close.
Connection::Connection(Connection&& other) noexcept { *this = std::move(other); }

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        // Without this both objects would close the same descriptor.
        other.fd_ = -1;
        pipe_ = std::move(other.pipe_);
        // Bytes read beyond the last message taken move along, as greeted_joiner moves a
        // connection after its first message. out_ stays behind: send clears it before each use.
        decoder_ = std::move(other.decoder_);
        last_heard_ = other.last_heard_;
        name_ = std::move(other.name_);
        last_sent_ = other.last_sent_;
    }
    return *this;
}

Connection::~Connection() { close(); }

void Connection::close() {
    if (pipe_) pipe_->close(milliseconds(0));
    pipe_.reset();
    if (fd_ >= 0) ::close(fd_);
    // Forgetting the number makes a second close() do nothing; the system may already have given
    // it to another socket.
    fd_ = -1;
}

void Connection::close_gently(milliseconds linger) {
    // A pipe does its own lingering; the shutdown and the reading below are for sockets.
    if (pipe_) pipe_->close(linger), pipe_.reset();
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_WR);
    const auto deadline = Clock::now() + linger;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, millis_until(deadline)) <= 0) break;
        uint8_t scratch[4096];
        const ssize_t n = ::recv(fd_, scratch, sizeof scratch, 0);
        // Zero bytes means the other end has closed too. An interrupted call or an empty socket is
        // no end, so the loop goes round again.
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
    }
    close();
}

std::string Connection::peer_name() const {
    if (pipe_) return pipe_->peer_name();
    // Set by accept and kept through close(), so a dropped connection can still be named; one made
    // by connect_to has none and asks the system below.
    if (!name_.empty()) return name_;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "?";
    return numeric_name(reinterpret_cast<sockaddr*>(&address), length);
}

bool Connection::send(const Message& m, std::string& error, milliseconds patience) {
    if (fd_ < 0 && !pipe_) return error = closed_line, false;
    out_.clear();
    encode(m, out_);
    // The deadline matters only once the socket has no room: with a patience of 0, a frame that
    // fits still goes out.
    const auto deadline = Clock::now() + patience;
    if (pipe_) {
        if (!pipe_->write(out_.data(), out_.size(), deadline, error)) return false;
        last_sent_ = Clock::now();
        return true;
    }
    std::size_t sent = 0;
    // The system may take just a part of the frame, so the rest is offered from where it stopped.
    // After a false return a part may already be out.
    while (sent < out_.size()) {
        const ssize_t n = ::send(fd_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            // The clock is asked as well, since the wait is rounded down and capped: with 0.4 ms
            // left poll returns 0 at once, and the send is tried again.
            if (::poll(&p, 1, millis_until(deadline)) == 0 && Clock::now() >= deadline) return error = silent_line, false;
            continue;
        }
        return error = closed_line, false;
    }
    last_sent_ = Clock::now();
    return true;
}

Connection::Got Connection::receive(Message& out, int timeout_ms, std::string& error) {
    if (fd_ < 0 && !pipe_) return error = closed_line, Got::failed;
    for (;;) {
        std::string bad;
        // The decoder comes first because one read can bring several messages; those that arrived
        // before a close are handed out before the close is reported.
        switch (decoder_.next(out, bad)) {
        case Decoder::Result::message: return Got::message;
        case Decoder::Result::bad: return error = "the other machine sent something this one cannot read: " + bad, Got::failed;
        case Decoder::Result::none: break;
        }
        if (pipe_) {
            uint8_t buffer[4096];
            std::size_t n = 0;
            switch (pipe_->read(buffer, sizeof buffer, n, timeout_ms, error)) {
            case Pipe::Read::failed: return Got::failed;
            case Pipe::Read::nothing: return Got::nothing;
            case Pipe::Read::bytes: break;
            }
            // Any bytes count as a sign of life, even when they do not yet complete a message.
            last_heard_ = Clock::now();
            decoder_.feed(buffer, n);
            timeout_ms = 0;
            continue;
        }
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return Got::nothing;
        uint8_t buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // poll can report a socket ready and recv still find nothing; that is not a lost
        // connection.
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        // Zero is the other end's orderly close, a negative number a broken connection.
        if (n <= 0) return error = closed_line, Got::failed;
        last_heard_ = Clock::now();
        decoder_.feed(buffer, static_cast<std::size_t>(n));
        timeout_ms = 0;  // what is read is looked at before waiting again
    }
}

Listener::~Listener() { close(); }

void Listener::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool Listener::open(uint16_t port, std::string& error) {
    // Both IPv6 and IPv4 where the system has IPv6, IPv4 alone where it has not.
    int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Clearing IPV6_V6ONLY with off lets the one IPv6 socket take IPv4 machines too.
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
        // Only these two errors lead on to IPv4 alone; another one, such as a port in use, ends
        // the attempt. The line is built before ::close, which may change errno.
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
    // Read back from the system because port 0 lets it choose; port() then tells the number to
    // join.
    port_ = ntohs(a.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&a)->sin6_port
                                          : reinterpret_cast<sockaddr_in*>(&a)->sin_port);
    // Set last, so an attempt that fails leaves the listener's own descriptor as it was.
    fd_ = fd;
    return true;
}

Connection Listener::accept(int timeout_ms) {
    if (fd_ < 0) return Connection();
    pollfd p{fd_, POLLIN, 0};
    int ready;
    do ready = ::poll(&p, 1, timeout_ms);
    while (ready < 0 && errno == EINTR);
    // No machine in time is told by a Connection that is not open, which ends the callers' accept
    // loops.
    if (ready <= 0) return Connection();
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // The machine may have gone since poll; accept4 then gives -1 and the result is not open
    // either.
    const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    Connection accepted(fd);
    // Named now, while it is there: one that has gone by the time it is told of has no name.
    if (fd >= 0) accepted.name_ = numeric_name(reinterpret_cast<sockaddr*>(&address), length);
    return accepted;
}

bool connect_to(const Address& to, Clock::time_point deadline, Connection& out, std::string& error) {
    const std::string where = host::escaped(to.host) + ":" + std::to_string(to.port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // getaddrinfo returns codes of its own, hence gai_strerror instead of strerror.
    if (const int e = ::getaddrinfo(to.host.c_str(), std::to_string(to.port).c_str(), &hints, &found); e != 0) {
        error = "cannot find the machine " + host::quote(to.host) + ": " + ::gai_strerror(e);
        return false;
    }
    std::string why = "no address";
    // The addresses are tried in turn, all against the one deadline; why keeps the last failure
    // for the error line.
    for (addrinfo* a = found; a && Clock::now() < deadline; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        int result = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int ready;
            do ready = ::poll(&p, 1, millis_until(deadline));
            while (ready < 0 && errno == EINTR);
            // Stands if poll runs out of time. A writable socket means only that the attempt is
            // over, so SO_ERROR tells how: 0 is connected, ECONNREFUSED a refusal.
            int failure = ETIMEDOUT;
            socklen_t length = sizeof failure;
            if (ready > 0) ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length);
            // The line that sets why reads errno, whether connect failed at once or later here.
            errno = failure;
            result = failure == 0 ? 0 : -1;
        }
        if (result == 0) {
            ::freeaddrinfo(found);
            // The move closes whatever out held before.
            out = Connection(fd);
            return true;
        }
        why = errno == ETIMEDOUT ? "it does not answer" : std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    error = "cannot join " + where + ": " + why;
    return false;
}

}  // namespace net
