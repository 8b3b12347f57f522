// The relay's own frame reader against hand-made frames on a raw socket: each case is what a player of a
// fresh room writes, then the close the relay answers it with or, for a good one, the bytes the other player
// of the room receives. The answers are those Beast's server gave.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "relay_harness.h"

namespace {

using relay_test::Clock;
using relay_test::Relay;

// A frame as a client writes it; `length_form` 126 or 127 writes a short length in a longer form than it
// needs.
std::string frame(int opcode, const std::string& payload, bool fin = true, bool masked = true, int rsv = 0,
                  int length_form = 0) {
    std::string f(1, static_cast<char>((fin ? 0x80 : 0) | rsv | opcode));
    const std::uint64_t n = payload.size();
    const int mbit = masked ? 0x80 : 0;
    const int form = length_form ? length_form : n < 126 ? 0 : n < 65536 ? 126 : 127;
    if (form == 0) {
        f += static_cast<char>(mbit | n);
    } else {
        f += static_cast<char>(mbit | form);
        for (int i = form == 126 ? 1 : 7; i >= 0; --i) f += static_cast<char>((n >> (8 * i)) & 0xff);
    }
    if (!masked) return f + payload;
    static std::mt19937 random(7);
    std::array<char, 4> key{};
    for (char& k : key) k = static_cast<char>(random());
    f.append(key.data(), key.size());
    for (std::size_t i = 0; i < payload.size(); ++i) f += static_cast<char>(payload[i] ^ key[i % 4]);
    return f;
}

std::string code(std::uint16_t c) { return {static_cast<char>(c >> 8), static_cast<char>(c & 0xff)}; }

struct Frame {
    enum class End { frame, eof, timeout } end = End::timeout;
    int opcode = -1;
    std::string payload;
};

// A client that speaks WebSocket by hand; every read ends by a deadline.
class Raw {
public:
    Raw(std::uint16_t port, const std::string& target) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        write("GET " + target +
              " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: "
              "Upgrade\r\n"
              "Sec-WebSocket-Key: "
              "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (in_.find("\r\n\r\n") == std::string::npos && fill(end)) {}
        const std::size_t at = in_.find("\r\n\r\n");
        opened = at != std::string::npos && in_.rfind("HTTP/1.1 101", 0) == 0;
        if (at != std::string::npos) in_.erase(0, at + 4);
    }
    ~Raw() {
        if (fd_ >= 0) ::close(fd_);
    }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    bool opened = false;

    void write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;  // the relay may have closed already: what it said is still to read
            done += static_cast<std::size_t>(n);
        }
    }

    // The next frame but the relay's own pings, which are answered as a browser would.
    Frame next(double seconds = 5) {
        const auto end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        for (;;) {
            Frame f = frame_by(end);
            if (f.end != Frame::End::frame || f.opcode != 9) return f;
            write(frame(10, f.payload));
        }
    }

    // Binary messages' bytes until `n` of them came (the relay may join messages in one frame).
    std::string binary(std::size_t n, double seconds = 5) {
        const auto end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        std::string got;
        while (got.size() < n) {
            const Frame f = next(std::chrono::duration<double>(end - Clock::now()).count());
            if (f.end != Frame::End::frame) break;
            if (f.opcode != 2 && f.opcode != 0) return got + "<opcode " + std::to_string(f.opcode) + ">";
            got += f.payload;
        }
        return got;
    }

private:
    bool fill(Clock::time_point end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            eof_ = true;
            return false;
        }
        in_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    Frame frame_by(Clock::time_point end) {
        Frame f;
        for (;;) {
            if (in_.size() >= 2) {
                std::uint64_t n = static_cast<std::uint8_t>(in_[1]) & 0x7f;
                std::size_t at = 2;
                if (n >= 126) {
                    const std::size_t bytes = n == 126 ? 2 : 8;
                    if (in_.size() >= 2 + bytes) {
                        n = 0;
                        for (std::size_t i = 0; i < bytes; ++i) n = n << 8 | static_cast<std::uint8_t>(in_[2 + i]);
                        at = 2 + bytes;
                    } else {
                        at = 0;
                    }
                }
                if (at && in_.size() >= at + n) {
                    f.end = Frame::End::frame;
                    f.opcode = in_[0] & 0x0f;
                    f.payload = in_.substr(at, n);
                    in_.erase(0, at + n);
                    return f;
                }
            }
            if (eof_) {
                f.end = Frame::End::eof;
                return f;
            }
            if (!fill(end) && !eof_) return f;
        }
    }

    int fd_ = -1;
    std::string in_;
    bool eof_ = false;
};

// Two players in a fresh room, past the relay's words of the pairing.
struct Room {
    explicit Room(std::uint16_t port) : maker(port, "/relay?new") {
        const Frame made = maker.next();
        if (made.payload.rfind("room ", 0) != 0) return;
        joiner = std::make_unique<Raw>(port, "/relay?room=" + made.payload.substr(5));
        paired = maker.next().payload == "paired 1" && joiner->next().payload == "paired 2";
    }
    Raw maker;
    std::unique_ptr<Raw> joiner;
    bool paired = false;
};

struct Case {
    const char* name;
    std::vector<std::string> writes;  // each one write of its own
    int close = 0;                    // the code the relay closes the writer with; 0 for none
    std::string pong;                 // what the writer gets back as a pong, if it pinged
    std::string other;                // what the other player receives
};

std::vector<std::string> each_byte(const std::string& s) {
    std::vector<std::string> out;
    for (char c : s) out.emplace_back(1, c);
    return out;
}

const std::string x36(36, 'x');
const std::string q300(300, 'q');

// What Beast's server answered each with.
const std::vector<Case> cases = {
    {"messages whole, empty and in fragments with a ping between",
     {frame(2, x36) + frame(2, "") + frame(2, "ab", false) + frame(9, "pp") + frame(0, "cd", false) + frame(0, "")},
     0,
     "pp",
     x36 + "abcd"},
    {"a ping answered with its own bytes", {frame(9, "hello")}, 0, "hello", ""},
    {"a ping of 125 bytes", {frame(9, std::string(125, 'p'))}, 0, std::string(125, 'p'), ""},
    {"a pong nobody asked for", {frame(10, "zz") + frame(2, "after")}, 0, "", "after"},
    {"a message split byte by byte across writes", each_byte(frame(2, q300)), 0, "", q300},
    {"two frames in one write", {frame(2, "one") + frame(2, "two")}, 0, "", "onetwo"},
    {"a length in its 64-bit form", {frame(2, std::string(65536, 'L'))}, 0, "", std::string(65536, 'L')},
    {"an unmasked frame", {frame(2, "abc", true, false)}, 1002, "", ""},
    {"a reserved opcode", {frame(3, "abc")}, 1002, "", ""},
    {"a reserved control opcode", {frame(11, "abc")}, 1002, "", ""},
    {"a reserved bit", {frame(2, "abc", true, true, 0x40)}, 1002, "", ""},
    {"a fragmented ping", {frame(9, "", false)}, 1002, "", ""},
    {"a ping over 125 bytes", {frame(9, std::string(126, 'p'))}, 1002, "", ""},
    {"a close over 125 bytes", {frame(8, code(1000) + std::string(124, 'r'))}, 1002, "", ""},
    {"a continuation without a start", {frame(0, "abc")}, 1002, "", ""},
    {"a new message inside a fragmented one", {frame(2, "abc", false) + frame(2, "d")}, 1002, "", ""},
    {"a length in 16 bits that fits in 7", {frame(2, "abcde", true, true, 0, 126)}, 1002, "", ""},
    {"a length in 64 bits that fits in 16", {frame(2, "abcde", true, true, 0, 127)}, 1002, "", ""},
    // A message past the room's bound is the relay's own word, however its length was written.
    {"a message too large", {frame(2, std::string(70000, 'z'))}, 4007, "", ""},
    {"a 64-bit length with its top bit set",
     {frame(2, std::string(70000, 'z')).replace(2, 1, 1, static_cast<char>(0x80))},
     4007,
     "",
     ""},
    {"text that is no UTF-8", {frame(1, "\xff\xfe")}, 1007, "", ""},
    {"text whose UTF-8 is cut at its end", {frame(1, "h\xc3")}, 1007, "", ""},
    {"text whose UTF-8 is cut at its last fragment", {frame(1, "h", false) + frame(0, "\xc3")}, 1007, "", ""},
    // Good text passes the frame reader; the relay's own protocol then refuses it.
    {"text in UTF-8", {frame(1, "h\xc3\xa9llo")}, 4008, "", ""},
    {"text with a character split across fragments", {frame(1, "h\xc3", false) + frame(0, "\xa9")}, 4008, "", ""},
    {"a close with a code and a reason", {frame(8, code(1000) + "bye")}, 1000, "", ""},
    {"a close with a code of an application's", {frame(8, code(4000))}, 4000, "", ""},
    {"a close with a code past 4999", {frame(8, code(5000))}, 5000, "", ""},
    {"a close without a code", {frame(8, "")}, 1000, "", ""},
    {"a close then a message", {frame(8, code(1000)) + frame(2, "late")}, 1000, "", ""},
    {"a close of one byte", {frame(8, "\x03")}, 1002, "", ""},
    {"a close with a code never sent", {frame(8, code(1005))}, 1002, "", ""},
    {"a close with a code unassigned", {frame(8, code(2999))}, 1002, "", ""},
    {"a close with a reason that is no UTF-8", {frame(8, code(4000) + "\xff")}, 1002, "", ""},
};

// Where the frame reader on the socket answers otherwise than Beast's server did: these pass against
// Beast's server and fail against the reader until it answers as that did. The pings go in one write
// with what follows them so that the relay reads both at once, which is where its pong is lost.
// Where the relay answers otherwise than Beast's server did, as it means to: the UTF-8 of a text
// message is checked to its end, an empty last fragment too; and a connection closed for what
// came in the same read as a ping gets no pong before its close, as it is ending anyway.
const std::vector<Case> not_as_beast = {
    {"text whose UTF-8 is cut before an empty last fragment", {frame(1, "h\xc3", false) + frame(0, "")}, 1007, "", ""},
    {"a ping then a close in one write", {frame(9, "x") + frame(8, code(1000))}, 1000, "", ""},
    {"a ping then a fault in one write", {frame(9, "x") + frame(2, "abc", true, false)}, 1002, "", ""},
    {"a ping then text in one write", {frame(9, "x") + frame(1, "hi")}, 4008, "", ""},
};

// One case in a fresh room; a failed assertion ends the case only.
void expect_answer(std::uint16_t port, const Case& c) {
    Room room(port);
    ASSERT_TRUE(room.paired);
    for (const std::string& w : c.writes) room.maker.write(w);
    if (!c.pong.empty()) {
        const Frame f = room.maker.next();
        EXPECT_EQ(f.opcode, 10);
        EXPECT_EQ(f.payload, c.pong);
    }
    if (!c.other.empty()) {
        EXPECT_EQ(room.joiner->binary(c.other.size()), c.other);
    }
    if (c.close) {
        const Frame f = room.maker.next();
        ASSERT_EQ(f.opcode, 8) << "ended " << static_cast<int>(f.end);
        ASSERT_GE(f.payload.size(), 2u);
        EXPECT_EQ(static_cast<std::uint8_t>(f.payload[0]) << 8 | static_cast<std::uint8_t>(f.payload[1]), c.close);
        // A fault of the frames, or the client's close, ends the connection; the relay's own words (a message
        // too large, text) wait for the client's close instead.
        if (c.close != 4007 && c.close != 4008) {
            EXPECT_EQ(room.maker.next().end, Frame::End::eof);
        }
    } else {
        // The writer is still in the room: a message of the other player's reaches it.
        room.joiner->write(frame(2, "back"));
        EXPECT_EQ(room.maker.binary(4), "back");
    }
}

void expect_answers(std::uint16_t port, const std::vector<Case>& table) {
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        expect_answer(port, c);
    }
    // Through all of it the relay stayed up: a fresh room still plays.
    Room room(port);
    ASSERT_TRUE(room.paired);
    room.maker.write(frame(2, "round"));
    EXPECT_EQ(room.joiner->binary(5), "round");
}

TEST(RelayFrames, EachCaseGetsBeastsAnswer) {
    Relay relay;
    ASSERT_NE(relay.port, 0);
    expect_answers(relay.port, cases);
}

TEST(RelayFrames, WhereTheRelayAnswersOtherwiseThanBeastItMeansTo) {
    Relay relay;
    ASSERT_NE(relay.port, 0);
    expect_answers(relay.port, not_as_beast);
}

}  // namespace
