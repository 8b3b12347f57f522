// The relay's WebSocket on the desktop: Boost.Beast on one io_context of the pipe's own, driven
// only while the lockstep reads or writes, so that every wait has the lockstep's deadline. Beast's
// WebSocket is compiled here once, over the stream of relay_socket.h, whichever layer carries it.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "net/relay_pipe.h"
#include "net/relay_socket.h"

namespace net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using relay_socket::Completion;
using error_code = boost::system::error_code;

// A relay that sent its close frame has this long to finish the closing handshake: its reason
// is kept, and the connection under it does not hold the player any longer.
constexpr auto most_closing = std::chrono::seconds(1);

class BeastPipe final : public RelayPipe {
public:
    explicit BeastPipe(const RoomLink& link)
        : RelayPipe(host_and_port(link)),
          link_(link),
          ws_(io_, link.secure ? relay_socket::tls_layer(io_, link) : relay_socket::tcp_layer(io_, link)) {}
    ~BeastPipe() override { close(std::chrono::milliseconds(0)); }

    bool open(Clock::time_point deadline, std::string& error) {
        bool done = false, upgrading = false;
        std::string failure;
        const std::string refused = "the relay at " + host_and_port(link_) + " does not take rooms";
        ws_.next_layer().layer().open(deadline, Completion<void(std::string)>([&](std::string line) {
            if (!line.empty()) return failure = std::move(line), void(done = true);
            // The WebSocket's handshake, once the stream under it is there.
            upgrading = true;
            ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& r) {
                r.set(beast::http::field::user_agent, "zorvane");
            }));
            ws_.read_message_max(most_relay_message + 1024);
            ws_.async_handshake(host_and_port(link_), relay_target(link_), [&](const error_code& e) {
                if (e) failure = refused + ": " + e.message();
                done = true;
            });
        }));
        while (!done && Clock::now() < deadline) run_until(deadline);
        if (!done) {
            error = (upgrading ? refused : ws_.next_layer().layer().step()) + ": it does not answer";
            shut();
            return false;
        }
        if (!failure.empty()) return error = failure, false;
        ws_.binary(true);
        // Pings keep a waiting room's relay heard; a close frame ends the pipe with its reason
        // even when the connection under it is left open.
        ws_.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
            heard();
            if (kind != websocket::frame_type::close || closing_) return;
            closing_ = true;
            closing_since_ = Clock::now();
            close_code_ = ws_.reason().code;
            close_reason_.assign(payload.data(), payload.size());
        });
        opened_ = true;
        return true;
    }

    void close(std::chrono::milliseconds linger) override {
        if (!opened_) return;
        opened_ = false;
        // The close's handler may run only in shut(), below: what it sets must live until then.
        bool done = false;
        if (!over() && linger.count() > 0) {
            // When the relay began the closing handshake, it is under way already.
            if (!closing_) ws_.async_close(websocket::close_code::normal, [&](const error_code&) { done = true; });
            const auto end = Clock::now() + linger;
            while (!done && !over() && Clock::now() < end && !closing_over()) run_until(until(end));
        }
        shut();
    }

protected:
    void pump(int timeout_ms) override {
        if (over() || !opened_) return;
        start_reading();
        const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        const uint64_t had = arrivals_;
        if (timeout_ms == 0) {
            restart();
            io_.poll();
        } else {
            while (arrivals_ == had && !over() && Clock::now() < end && !closing_over()) run_until(until(end));
        }
        if (!over() && closing_over()) ended(close_code_, close_reason_);
    }

    bool send_binary(const uint8_t* data, std::size_t size, Clock::time_point deadline, std::string& error) override {
        if (!opened_ || writing_) return error = "the relay closed the connection", false;
        start_reading();
        writing_ = true;
        error_code failure;
        ws_.async_write(asio::buffer(data, size), [&](const error_code& e, std::size_t) {
            failure = e;
            writing_ = false;
        });
        while (writing_ && Clock::now() < deadline) run_until(deadline);
        if (writing_) {
            // The write is left half done: the stream can carry nothing more.
            ended(lost, "");
            opened_ = false;
            shut();
            return error = "the other machine stopped answering", false;
        }
        if (failure) {
            lost_with(failure);
            return error = end_line(), false;
        }
        return true;
    }

private:
    RoomLink link_;
    asio::io_context io_{1};
    websocket::stream<relay_socket::Stream> ws_;
    beast::flat_buffer buffer_;
    bool opened_ = false, reading_ = false, writing_ = false;
    uint64_t arrivals_ = 0;  // messages and endings, so that pump() sees one came
    // The relay's close frame, once it came.
    bool closing_ = false;
    Clock::time_point closing_since_;
    unsigned close_code_ = 0;
    std::string close_reason_;

    bool closing_over() const { return closing_ && Clock::now() >= closing_since_ + most_closing; }
    // A wait until `end` that the closing handshake's bound cuts short.
    Clock::time_point until(Clock::time_point end) const {
        return closing_ ? std::min(end, closing_since_ + most_closing) : end;
    }

    // Closes the socket and lets every handler still waiting end, as they hold the callers'
    // variables.
    void shut() {
        ws_.next_layer().layer().close();
        restart();
        io_.run();
    }
    void restart() {
        if (io_.stopped()) io_.restart();
    }
    void run_until(Clock::time_point end) {
        restart();
        io_.run_one_until(end);
    }
    void lost_with(const error_code& e) {
        // The relay's close frame may be followed by an abrupt end instead of a clean one (a
        // proxy's, or a socket that the relay closed before this side's own close frame got
        // there): the reason came all the same.
        if (closing_) return ended(close_code_, close_reason_);
        const bool reasoned = e == websocket::error::closed || ws_.reason().code != 0;
        if (reasoned) ended(ws_.reason().code, std::string(ws_.reason().reason.data(), ws_.reason().reason.size()));
        else ended(lost, "");
    }
    void start_reading() {
        if (reading_ || over()) return;
        reading_ = true;
        ws_.async_read(buffer_, [this](const error_code& e, std::size_t) {
            reading_ = false;
            ++arrivals_;
            if (e) return lost_with(e);
            const auto bytes = buffer_.cdata();
            arrived(ws_.got_text(), static_cast<const uint8_t*>(bytes.data()), bytes.size());
            buffer_.consume(buffer_.size());
            start_reading();
        });
    }
};

}  // namespace

bool open_relay(const RoomLink& link, Pipe::Clock::time_point deadline, std::unique_ptr<RelayPipe>& out,
                std::string& error) {
    auto pipe = std::make_unique<BeastPipe>(link);
    if (!pipe->open(deadline, error)) return false;
    out = std::move(pipe);
    return true;
}

}  // namespace net
