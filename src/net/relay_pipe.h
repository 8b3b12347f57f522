// The WebSocket to a relay as the lockstep's pipe: the relay's own words come as text messages
// ("room NAME", "paired 1"), the other machine's bytes as binary ones, and the relay ends a room
// with a close code of 4000..4099 and a reason meant for the player. What the two transports
// (Boost.Beast on the desktop, the browser's WebSocket) share is here; each fills the inbox.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/pipe.h"
#include "net/room_link.h"

namespace net {

// The largest message either side sends; the relay refuses larger ones.
constexpr std::size_t most_relay_message = 64 * 1024;
// The relay pings a client that is quiet for 2 s: one that waits in a room and hears nothing for
// this long has a relay that stopped answering, though the connection may seem open.
constexpr std::chrono::seconds most_relay_silence{5};

class RelayPipe : public Pipe {
public:
    Read read(uint8_t* buffer, std::size_t size, std::size_t& got, int timeout_ms, std::string& error) override;
    bool write(const uint8_t* data, std::size_t size, Clock::time_point deadline, std::string& error) override;
    std::string peer_name() const override { return "the relay at " + where_; }
    // The relay's next word within `timeout_ms`; the other machine's bytes that come after it
    // stay for read(). A relay silent for `most_relay_silence` has failed.
    Read text(std::string& out, int timeout_ms, std::string& error);
    // The relay's reason when it ended the connection with one, else "".
    const std::string& reason() const { return reason_; }
    // Told each "watching N" the relay says, how many watch the room; such a word is no other.
    std::function<void(unsigned watchers)> on_watching;
    // What this pipe holds unread at most (4 MiB unless set): a spectator catching up may be
    // sent as much as the relay keeps of a match, far more than a round's few bytes.
    void hold_at_most(std::size_t bytes) { most_unread_ = bytes; }

protected:
    explicit RelayPipe(std::string where) : where_(std::move(where)) {}
    // Lets the transport work for at most `timeout_ms` (0: what is ready now), coming back as
    // soon as a message or the end has arrived.
    virtual void pump(int timeout_ms) = 0;
    virtual bool send_binary(const uint8_t* data, std::size_t size, Clock::time_point deadline, std::string& error) = 0;
    // For the transports: a message arrived; the connection ended (`code` the close frame's, or
    // `lost` without one, as when the relay is killed).
    static constexpr unsigned lost = 0, overfull = 1, silent = 2;
    void arrived(bool text, const uint8_t* data, std::size_t size);
    void ended(unsigned code, const std::string& reason);
    // The connection ended for a reason of the transport's own, which `line` says.
    void ended_with(const std::string& line);
    // The relay said something that is no message (a ping), or the transport knows otherwise
    // that it is there.
    void heard() { heard_at_ = Clock::now(); }
    // Called again and again while a word of the relay's is awaited: a transport that cannot see
    // the relay's pings may ask in another way whether it is there.
    virtual void awaiting_word() {}
    // The room's name once the relay said it ("room NAME"), else "".
    const std::string& room() const { return room_; }
    bool over() const { return ended_; }
    const std::string& end_line() const { return end_line_; }

private:
    struct Incoming {
        bool text;
        std::vector<uint8_t> bytes;
        std::size_t taken = 0;
    };
    std::string where_;
    std::deque<Incoming> inbox_;
    std::size_t inbox_bytes_ = 0;
    std::size_t most_unread_ = 4u << 20;
    bool ended_ = false;
    std::string end_line_, reason_, room_;
    Clock::time_point heard_at_ = Clock::now();
    Read failed(std::string& error) const { return error = end_line_, Read::failed; }
};

// Opens the WebSocket of `link`'s relay before `deadline` (the transport this build has);
// false with the line to say.
bool open_relay(const RoomLink& link, Pipe::Clock::time_point deadline, std::unique_ptr<RelayPipe>& out,
                std::string& error);

}  // namespace net
