// Two ends of a TCP connection on the loopback interface, as the lockstep's two machines have
// them: a full send buffer is a slow reader, waited for as long as the sender's patience, and
// only a connection that really went is said to have closed.
#include <gtest/gtest.h>

#include <thread>

#include "net/link.h"

namespace net {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A listener on a port of its own at 127.0.0.1, and both ends of one connection to it.
struct Pair {
    Listener listener;
    Connection joiner, host;
    bool open(std::string& error) {
        if (!listener.open(0, error)) return false;
        if (!connect_to(Address{"127.0.0.1", listener.port()}, Clock::now() + seconds(10), joiner, error)) return false;
        host = listener.accept(10'000);
        return host.open() || (error = "nothing to accept", false);
    }
};

Chunk chunk_of(uint32_t n) {
    Chunk c{std::vector<uint8_t>(most_chunk)};
    for (std::size_t i = 0; i < c.bytes.size(); ++i) c.bytes[i] = static_cast<uint8_t>(n + i);
    return c;
}

// More than any socket's buffers hold, sender's and reader's together.
constexpr uint32_t too_many_chunks = 256 * 1024 * 1024 / most_chunk;

TEST(TcpLink, AReaderThatReadsNothingIsSaidToHaveStoppedAnsweringNotToHaveClosed) {
    Pair pair;
    std::string error;
    ASSERT_TRUE(pair.open(error)) << error;
    uint32_t sent = 0;
    while (sent < too_many_chunks && pair.host.send(chunk_of(sent), error, milliseconds(200))) ++sent;
    ASSERT_LT(sent, too_many_chunks) << "the buffers took everything";
    EXPECT_GT(sent, 0u);
    EXPECT_EQ(error, "the other machine stopped answering");
}

TEST(TcpLink, ASendThatFillsTheBuffersGoesOnAsTheOtherEndReads) {
    Pair pair;
    std::string error;
    ASSERT_TRUE(pair.open(error)) << error;
    constexpr uint32_t chunks = 1024;  // 16 MiB: the buffers fill many times over
    uint32_t read = 0;
    std::string read_error;
    std::thread reader([&] {
        const auto end = Clock::now() + seconds(60);
        while (read < chunks && Clock::now() < end) {
            Message m;
            const Connection::Got got = pair.joiner.receive(m, 100, read_error);
            if (got == Connection::Got::failed) return;
            if (got != Connection::Got::message) continue;
            const Chunk* c = std::get_if<Chunk>(&m);
            if (!c || c->bytes != chunk_of(read).bytes) return (void)(read_error = "chunk " + std::to_string(read) + " differs");
            ++read;
        }
    });
    uint32_t sent = 0;
    while (sent < chunks && pair.host.send(chunk_of(sent), error, seconds(30))) ++sent;
    if (sent < chunks) pair.host.close();  // the reader waits for no more
    reader.join();
    EXPECT_EQ(sent, chunks) << error;
    EXPECT_EQ(read, chunks) << read_error;
}

TEST(TcpLink, AnEndThatHasGoneIsSaidToHaveClosed) {
    Pair pair;
    std::string error;
    ASSERT_TRUE(pair.open(error)) << error;
    pair.joiner.close();
    Message m;
    Connection::Got got = Connection::Got::nothing;
    for (int i = 0; i < 100 && got == Connection::Got::nothing; ++i) got = pair.host.receive(m, 100, error);
    EXPECT_EQ(got, Connection::Got::failed);
    EXPECT_EQ(error, "the other machine closed the connection");
}

}  // namespace
}  // namespace net
