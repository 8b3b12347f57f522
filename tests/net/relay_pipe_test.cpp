// The relay's WebSocket as the lockstep's pipe, over a transport of the test's own: what it holds
// unread at most, and the messages it sends the relay.
#include <gtest/gtest.h>

#include <numeric>

#include "net/relay_pipe.h"

namespace {

using net::Pipe;

// What the relay's messages would be, handed in as they come; what the pipe sends, kept.
class FakeRelay final : public net::RelayPipe {
public:
    FakeRelay() : RelayPipe("127.0.0.1:9") {}
    void message(bool text, const std::vector<uint8_t>& bytes) { arrived(text, bytes.data(), bytes.size()); }
    std::vector<std::vector<uint8_t>> sent;
    void close(std::chrono::milliseconds) override {}

protected:
    void pump(int) override {}
    bool send_binary(const uint8_t* data, std::size_t size, Clock::time_point, std::string&) override {
        sent.emplace_back(data, data + size);
        return true;
    }
};

std::vector<uint8_t> counting(std::size_t n) {
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

// A peer may run ahead by a few hundred KiB (the files), not without end: 4 MiB unread is all.
TEST(RelayPipe, HoldsFourMebibytesUnreadAndEndsPastThem) {
    struct Case {
        std::size_t unread;
        bool holds;
    } cases[] = {{4u << 20, true}, {(4u << 20) + 1, false}};
    for (const Case& c : cases) {
        FakeRelay pipe;
        const auto piece = counting(net::most_relay_message);
        for (std::size_t n = 0; n < c.unread;) {
            const std::size_t size = std::min(piece.size(), c.unread - n);
            pipe.message(false, std::vector<uint8_t>(piece.begin(), piece.begin() + static_cast<long>(size)));
            n += size;
        }
        std::vector<uint8_t> buffer(1 << 20);
        std::size_t got = 0, total = 0;
        std::string error;
        Pipe::Read read;
        while ((read = pipe.read(buffer.data(), buffer.size(), got, 0, error)) == Pipe::Read::bytes) total += got;
        if (c.holds) {
            EXPECT_EQ(read, Pipe::Read::nothing) << error;
            EXPECT_EQ(total, c.unread);
        } else {
            EXPECT_EQ(read, Pipe::Read::failed) << c.unread;
            EXPECT_EQ(error, "the other machine sends more than this one can take");
        }
    }
}

// The relay refuses a message past 64 KiB (and a little): a write of any size leaves in pieces
// no larger, in order.
TEST(RelayPipe, SendsAWriteInMessagesOfAtMost64KiB) {
    for (const std::size_t size : {std::size_t{1}, net::most_relay_message, net::most_relay_message + 1,
                                   3 * net::most_relay_message + 17}) {
        FakeRelay pipe;
        const auto bytes = counting(size);
        std::string error;
        ASSERT_TRUE(pipe.write(bytes.data(), bytes.size(), Pipe::Clock::now() + std::chrono::seconds(1), error)) << error;
        std::vector<uint8_t> joined;
        for (const auto& message : pipe.sent) {
            EXPECT_LE(message.size(), net::most_relay_message) << size;
            EXPECT_FALSE(message.empty());
            joined.insert(joined.end(), message.begin(), message.end());
        }
        EXPECT_EQ(joined, bytes) << size;
        EXPECT_EQ(pipe.sent.size(), (size + net::most_relay_message - 1) / net::most_relay_message) << size;
    }
}

}  // namespace

// How many watch may be said at any time, before the pairing or in the middle of the match: it is
// news for the page, never a word awaited nor bytes of the other machine. A word like it that is
// no count is the relay's word as any other, which a client lets pass.
TEST(RelayPipe, HowManyWatchIsToldAsItComesAndTakenForNothingElse) {
    FakeRelay pipe;
    std::vector<unsigned> told;
    pipe.on_watching = [&](unsigned n) { told.push_back(n); };
    const auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    pipe.message(true, text("watching 2"));
    pipe.message(true, text("paired 1"));
    pipe.message(false, {1, 2, 3});
    pipe.message(true, text("watching 0"));
    pipe.message(true, text("watching lots"));
    pipe.message(false, {4});
    std::string said, error;
    ASSERT_EQ(pipe.text(said, 0, error), Pipe::Read::bytes);
    EXPECT_EQ(said, "paired 1");
    std::vector<uint8_t> buffer(16);
    std::vector<uint8_t> bytes;
    std::size_t got = 0;
    while (pipe.read(buffer.data(), buffer.size(), got, 0, error) == Pipe::Read::bytes)
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<long>(got));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(told, (std::vector<unsigned>{2, 0}));
}
