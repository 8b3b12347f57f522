/*
 * Checks the byte form of messages in both directions: encode appends frames to a vector, and a
 * Decoder fed with pieces of any size gives the messages back one at a time. The first test sends
 * one stream in three piece sizes; the second patches good frames or builds raw ones and expects a
 * refusal. The patches use fixed offsets, so they depend on the three header bytes and on the
 * order of the fields behind them.
 */
#include "net/protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace net {
namespace {

std::vector<uint8_t> bytes_of(const Message& m) {
    std::vector<uint8_t> out;
    encode(m, out);
    return out;
}

TEST(Protocol, EveryMessageComesBackAsItWasSentWhateverTheBytesArriveIn) {
    const std::vector<Message> messages = {
        Hello{protocol_version, Role::join, "zorvane", std::string(most_name, 'v')},
        Refusal{Refusal::busy},
        net::Setup{0, 0},
        net::Setup{1e6, most_delay},
        FileHead{2, true, most_file_size},
        FileHead{0, false, 0},
        Chunk{std::vector<uint8_t>(most_chunk, 0xE0)},
        Round{1, false, Check{}, {}},
        Round{UINT32_MAX, true, Check{UINT32_MAX - 3, UINT64_MAX, 7, 0x0123456789ABCDEFull}, std::vector<uint8_t>(most_round_keys, 0x9D)},
        Ping{},
        Bye{},
        Stop{Stop::screens, Check{41, 900, 40, UINT64_MAX}},
        Stop{Stop::places, Check{UINT32_MAX, 0, 0, 0}},
    };
    std::vector<uint8_t> stream;
    for (const Message& m : messages) encode(m, stream);
    // Single bytes split every frame, sevens cut at shifting places, and the whole stream puts all
    // messages into one feed.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, stream.size()}) {
        Decoder d;
        std::vector<Message> got;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            d.feed(stream.data() + at, std::min(piece, stream.size() - at));
            Message m;
            std::string error;
            Decoder::Result r;
            while ((r = d.next(m, error)) == Decoder::Result::message) got.push_back(m);
            // none means that more bytes are needed, which is how each feed should end once its
            // whole messages are drained.
            ASSERT_EQ(r, Decoder::Result::none) << error;
            // Decoded frames have to leave the buffer, so what remains is bounded by a frame and a
            // piece, not by the stream.
            EXPECT_LE(d.buffered(), most_frame + piece);
        }
        EXPECT_EQ(got, messages) << "in pieces of " << piece;
    }
}

// A frame: kind, length, payload.
std::vector<uint8_t> raw(uint8_t kind, std::vector<uint8_t> payload, int length = -1) {
    // A negative length means the payload's real size. A given one lets the header claim bytes
    // that do not follow.
    const std::size_t n = length < 0 ? payload.size() : static_cast<std::size_t>(length);
    // The length is stored low byte first and leaves out the header: 300 becomes 0x2C, 0x01.
    payload.insert(payload.begin(), {kind, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)});
    return payload;
}

// The frame is taken by value, so one good frame serves several cases. Offsets count from the kind
// byte, which puts the payload's first byte at 3.
std::vector<uint8_t> with(std::vector<uint8_t> frame, std::size_t at, uint8_t value) {
    frame.at(at) = value;
    return frame;
}

std::vector<uint8_t> setup_with_speed(double speed) {
    auto f = bytes_of(net::Setup{70, 3});
    // The speed fills bytes 3 to 10, with the delay behind it at 11. Writing it directly puts
    // values into the frame that never went through encode.
    std::memcpy(f.data() + 3, &speed, sizeof speed);
    return f;
}

TEST(Protocol, AFrameIsCheckedForKindLengthAndEveryFieldBeforeUse) {
    // Here byte 9 is the role, 10 the length of the program name and 11 its first letter.
    const auto hello = bytes_of(Hello{protocol_version, Role::listen, "zorvane", "1"});
    // The round number starts at byte 3 with its low byte, so clearing that byte turns round 1
    // into round 0; idle is byte 7.
    const auto round = bytes_of(Round{1, false, Check{}, {}});
    // Byte 4 says whether the file is present and the size starts at 5, so 0xFF in byte 8 makes
    // the size 10 into 0xFF00000A.
    const auto head = bytes_of(FileHead{1, true, 10});
    const struct {
        const char* what;
        std::vector<uint8_t> frame;
    } cases[] = {
        {"an unknown kind", raw(0, {}, 0)},
        {"a kind past the last", raw(10, {}, 0)},
        {"a stop for no known reason", with(bytes_of(Stop{}), 3, 3)},
        {"a stop too short", raw(9, std::vector<uint8_t>(28, 1))},
        {"a ping with a payload", raw(7, {1})},
        {"a chunk longer than a chunk may be", raw(5, {}, static_cast<int>(most_chunk + 1))},
        {"an empty chunk", raw(5, {})},
        {"a round with too many keys", raw(6, std::vector<uint8_t>(33 + most_round_keys + 1, 0))},
        {"a round too short", raw(6, std::vector<uint8_t>(32, 0))},
        {"round 0", with(round, 3, 0)},
        {"a round idle neither yes nor no", with(round, 7, 2)},
        {"a greeting of another game", with(hello, 3, 'X')},
        {"a greeting from neither side", with(hello, 9, 3)},
        {"a name with a control character", with(hello, 11, '\n')},
        {"a name longer than its frame", with(hello, 10, 200)},
        {"a speed that is not a number", setup_with_speed(std::numeric_limits<double>::quiet_NaN())},
        {"a speed below 0", setup_with_speed(-70)},
        {"a speed past 1e6", setup_with_speed(2e6)},
        {"an input delay past the most", with(bytes_of(net::Setup{70, 3}), 11, most_delay + 1)},
        {"a file neither present nor not", with(head, 4, 2)},
        {"a missing file with bytes", with(head, 4, 0)},
        {"a file larger than the most", with(head, 8, 0xFF)},
    };
    for (const auto& c : cases) {
        Decoder d;
        // The oversized chunk consists of its header alone, so it must be refused on its length
        // without waiting for a payload.
        d.feed(c.frame.data(), c.frame.size());
        Message m;
        std::string error;
        EXPECT_EQ(d.next(m, error), Decoder::Result::bad) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // Nothing after a bad frame is read: the stream has lost its frames.
        const auto ping = bytes_of(Ping{});
        d.feed(ping.data(), ping.size());
        EXPECT_EQ(d.next(m, error), Decoder::Result::bad) << c.what;
    }
}

}  // namespace
}  // namespace net
