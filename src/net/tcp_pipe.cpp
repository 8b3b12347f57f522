/*
 * Carries bytes over one connected socket, set not to block, so that the waiting is done in poll()
 * with a limit. A read gives what has arrived, up to the buffer's size; a write goes on until the
 * kernel has taken everything or the deadline passes. The descriptor belongs to the pipe from
 * construction on: close() gives it back and leaves -1, after which reads and writes fail and
 * another close() does nothing.
 */
#include "net/tcp_pipe.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace net {

namespace {

using std::chrono::milliseconds;

const char* const closed_line = "the other machine closed the connection";
const char* const silent_line = "the other machine stopped answering";

}  // namespace

int millis_until(Pipe::Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Pipe::Clock::now()).count();
    // The cast drops fractions, so 0.9 ms left gives 0, and 90 s left gives 60000: a poll() that
    // times out does not prove that the deadline has passed.
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

std::string numeric_name(const sockaddr* address, socklen_t length) {
    char host[NI_MAXHOST] = "";
    char port[NI_MAXSERV] = "";
    if (::getnameinfo(address, length, host, sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "?";
    // An IPv4 machine that reached a listener of both kinds is named as IPv4 names it.
    std::string name = host;
    // The prefix is seven characters long; a dot is required too, so that only the dotted form is
    // cut.
    if (name.rfind("::ffff:", 0) == 0 && name.find('.') != std::string::npos) name = name.substr(7);
    const bool v6 = name.find(':') != std::string::npos;
    return (v6 ? "[" + name + "]" : name) + ":" + port;
}

TcpPipe::TcpPipe(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

TcpPipe::~TcpPipe() { close(milliseconds(0)); }

Pipe::Read TcpPipe::read(uint8_t* buffer, std::size_t size, std::size_t& got, int timeout_ms, std::string& error) {
    if (fd_ < 0) return error = closed_line, Read::failed;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return Read::nothing;
        const ssize_t n = ::recv(fd_, buffer, size, 0);
        // Readiness may be gone by the time of recv(); the wait then starts again with the whole
        // timeout_ms.
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        // Zero bytes means an orderly close, so `size` must not be 0: an empty read would look the
        // same.
        if (n <= 0) return error = closed_line, Read::failed;
        got = static_cast<std::size_t>(n);
        return Read::bytes;
    }
}

bool TcpPipe::write(const uint8_t* data, std::size_t size, Clock::time_point deadline, std::string& error) {
    if (fd_ < 0) return error = closed_line, false;
    std::size_t sent = 0;
    while (sent < size) {
        // The kernel may take only a part: if it accepts 600 of 1000 bytes, the next turn sends
        // the 400 from offset 600.
        const ssize_t n = ::send(fd_, data + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, millis_until(deadline)) == 0 && Clock::now() >= deadline) return error = silent_line, false;
            continue;
        }
        return error = closed_line, false;
    }
    return true;
}

std::string TcpPipe::peer_name() const {
    if (!name_.empty()) return name_;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "?";
    return numeric_name(reinterpret_cast<sockaddr*>(&address), length);
}

void TcpPipe::close(milliseconds linger) {
    if (fd_ < 0) return;
    if (linger > milliseconds(0)) {
        ::shutdown(fd_, SHUT_WR);
        const auto deadline = Clock::now() + linger;
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, millis_until(deadline)) <= 0) break;
            uint8_t scratch[4096];
            const ssize_t n = ::recv(fd_, scratch, sizeof scratch, 0);
            // What arrives here is thrown away; interruptions and false wake-ups do not end the
            // linger.
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
        }
    }
    ::close(fd_);
    fd_ = -1;
}

}  // namespace net
