// What two machines in lockstep say to each other. Every message is a frame: a kind byte, a
// length in two bytes (low byte first) and that many bytes. A frame is checked for its kind, its
// length and every field before anything uses it, and nothing in it is ever larger than the
// bounds below, so a peer can neither crash a machine nor make it keep more than a frame.
//
//   listen -> join   hello, then setup, then a file head and its chunks for each shared file
//   join -> listen   hello
//   either way       round (one for every round, from the first on), ping, bye, stop
//   listen -> join   refusal, instead of hello, when it already plays with another machine
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace net {

constexpr uint16_t protocol_version = 1;

constexpr std::size_t most_name = 32;             // a program's name or version in a hello
constexpr std::size_t most_round_keys = 255;      // key bytes in one round
constexpr std::size_t most_chunk = 16384;         // bytes of a file in one chunk
constexpr uint32_t most_file_size = 1u << 20;     // a shared file
constexpr unsigned default_delay = 3;             // rounds of input delay, unless --delay says
constexpr unsigned most_delay = 100;
constexpr std::size_t frame_header = 3;
constexpr std::size_t most_frame = frame_header + most_chunk;

enum class Role : uint8_t { listen = 1, join = 2 };

struct Hello {
    uint16_t protocol = protocol_version;
    Role role = Role::listen;
    std::string program, version;  // printable ASCII, at most most_name each
    bool operator==(const Hello&) const = default;
};

struct Refusal {
    enum Reason : uint8_t { busy = 1 } reason = busy;
    bool operator==(const Refusal&) const = default;
};

// How the listening machine runs, which the joining one takes on.
struct Setup {
    double speed = 70;    // as --speed: copies per second, 0 for no pace
    uint8_t delay = default_delay;  // rounds between a key's round and the round it is delivered at
    bool operator==(const Setup&) const = default;
};

// One of the shared files (shared_files.h), by its place in their list; its bytes follow in chunks.
struct FileHead {
    uint8_t index = 0;
    bool present = false;
    uint32_t size = 0;
    bool operator==(const FileHead&) const = default;
};

struct Chunk {
    std::vector<uint8_t> bytes;  // 1 to most_chunk
    bool operator==(const Chunk&) const = default;
};

// What a machine was at a round: compared by the other machine, which was at the same round.
struct Check {
    uint32_t round = 0;  // 0: none (the rounds of the input delay at the start)
    uint64_t step = 0, copies = 0, hash = 0;
    bool operator==(const Check&) const = default;
};

// The key bytes a machine delivers at a round, sent `delay` rounds before it.
struct Round {
    uint32_t round = 0;   // from 1
    bool idle = false;    // the sender waited for a key with none to give while the machine stands still
    Check check;          // the sender at the round it sent this at
    std::vector<uint8_t> keys;  // at most most_round_keys
    bool operator==(const Round&) const = default;
};

struct Ping {
    bool operator==(const Ping&) const = default;
};

// The sender's program ended by itself.
struct Bye {
    bool operator==(const Bye&) const = default;
};

// The sender found that the two machines no longer agree, and stops: the last it sends.
struct Stop {
    enum What : uint8_t { screens = 1, places = 2 } what = screens;  // their screens, or where they were
    Check at;  // the sender's own check, of the round where they differ
    bool operator==(const Stop&) const = default;
};

using Message = std::variant<Hello, Refusal, Setup, FileHead, Chunk, Round, Ping, Bye, Stop>;

// Appends the frame of `m` to `out`. `m` must be within the bounds above.
void encode(const Message& m, std::vector<uint8_t>& out);

// Frames out of a stream of bytes, as they arrive.
class Decoder {
public:
    enum class Result { none, message, bad };
    // Takes bytes as they came; `next` must then be called until it says none or bad.
    void feed(const uint8_t* bytes, std::size_t count);
    // The next whole frame, if there is one. `bad` names what was wrong in `error`, and stays.
    Result next(Message& out, std::string& error);
    std::size_t buffered() const { return buffer_.size() - start_; }

private:
    std::vector<uint8_t> buffer_;
    std::size_t start_ = 0;
    std::string bad_;
};

}  // namespace net
