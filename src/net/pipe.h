// The byte stream under the lockstep's frames: the frames go into it and come out of it as they
// are, in order, whatever carries them (a TCP socket of our own, a relay's WebSocket).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

class Pipe {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~Pipe() = default;
    enum class Read { bytes, nothing, failed };
    // What arrives within `timeout_ms` (0: only what is there), at most `size` bytes into
    // `buffer`; `failed` with the line to say when the stream is gone or brought garbage.
    virtual Read read(uint8_t* buffer, std::size_t size, std::size_t& got, int timeout_ms, std::string& error) = 0;
    // All of `data` on its way before `deadline`; false with the line to say.
    virtual bool write(const uint8_t* data, std::size_t size, Clock::time_point deadline, std::string& error) = 0;
    // Who is at the other end, for messages.
    virtual std::string peer_name() const = 0;
    // Ends the stream, giving what was sent at most `linger` to leave.
    virtual void close(std::chrono::milliseconds linger) = 0;
};

}  // namespace net
