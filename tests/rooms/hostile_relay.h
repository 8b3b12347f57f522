// A relay of the tests' own that says what a real one never does, on 127.0.0.1 with a port the
// system chose: it takes the WebSocket's upgrade, sends the frames a test writes byte for byte,
// and then keeps the connection open, reading and dropping whatever comes, until it is destroyed.
// Plain POSIX sockets and the frames written out by hand, so that a frame may be anything.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace hostile {

// A frame as a server sends it: final, unmasked.
inline std::string frame(uint8_t opcode, const std::string& payload) {
    std::string out(1, static_cast<char>(0x80 | opcode));
    const uint64_t n = payload.size();
    if (n < 126) {
        out += static_cast<char>(n);
    } else if (n < 65536) {
        out += static_cast<char>(126);
        for (int shift = 8; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
    } else {
        out += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
    }
    return out + payload;
}
inline std::string text(const std::string& words) { return frame(0x1, words); }
inline std::string close(uint16_t code, const std::string& reason) {
    return frame(0x8, std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)} + reason);
}

class Relay {
public:
    // `said` goes to every client once its upgrade is answered.
    explicit Relay(std::string said) : said_(std::move(said)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
            ADD_FAILURE() << "the hostile relay cannot listen";
            return;
        }
        port = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~Relay() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    std::string link() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    uint16_t port = 0;

private:
    std::string said_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;

    // Every wait is a slice, so that the destructor is never kept, and the whole is bounded.
    bool ready(int fd, short events) {
        pollfd p{fd, events, 0};
        return ::poll(&p, 1, 20) == 1;
    }

    void serve() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::vector<int> clients;
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            if (ready(listener_, POLLIN)) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0 && upgrade(fd)) send_all(fd, said_);
                if (fd >= 0) clients.push_back(fd);
            }
            // What the clients say is dropped; one that goes is let go.
            char sink[4096];
            for (int& fd : clients)
                if (fd >= 0 && ready(fd, POLLIN) && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) == 0) ::close(fd), fd = -1;
            std::erase(clients, -1);
        }
        for (const int fd : clients) ::close(fd);
    }

    bool upgrade(int fd) {
        std::string request;
        char piece[1024];
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192) {
            if (stop_ || std::chrono::steady_clock::now() >= end) return false;
            if (!ready(fd, POLLIN)) continue;
            const ssize_t n = ::recv(fd, piece, sizeof piece, 0);
            if (n <= 0) return false;
            request.append(piece, static_cast<std::size_t>(n));
        }
        const std::string name = "Sec-WebSocket-Key: ";
        const std::size_t at = request.find(name);
        if (at == std::string::npos) return false;
        const std::string key = request.substr(at + name.size(), request.find("\r\n", at) - at - name.size());
        return send_all(fd, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Accept: " + accept_of(key) + "\r\n\r\n");
    }

    static std::string accept_of(const std::string& key) {
        const std::string both = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_Digest(both.data(), both.size(), digest, &size, EVP_sha1(), nullptr);
        unsigned char out[64];
        const int n = EVP_EncodeBlock(out, digest, static_cast<int>(size));
        return std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
    }

    bool send_all(int fd, const std::string& bytes) {
        std::size_t at = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (at < bytes.size() && !stop_ && std::chrono::steady_clock::now() < end) {
            if (!ready(fd, POLLOUT)) continue;
            const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN) return false;
            if (n > 0) at += static_cast<std::size_t>(n);
        }
        return at == bytes.size();
    }
};

}  // namespace hostile
