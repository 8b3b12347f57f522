// The bytes under the relay's WebSocket on the desktop, TCP or TLS, behind one type. Beast's
// WebSocket is a template of the stream under it, and its code is most of a build's: over this
// one type it is compiled once (websocket_pipe.cpp), and each layer's own templates only in the
// file of that layer (relay_socket_tcp.cpp, relay_socket_tls.cpp, the only one with OpenSSL).
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "net/room_link.h"

namespace net::relay_socket {

namespace asio = boost::asio;
namespace beast = boost::beast;
using error_code = boost::system::error_code;
using Clock = std::chrono::steady_clock;

// A completion handler of any type as one type, so that what a layer starts is compiled for
// this one alone.
template <class Signature>
class Completion;

template <class... Args>
class Completion<void(Args...)> {
public:
    Completion() = default;
    template <class Handler, class = std::enable_if_t<!std::is_same_v<std::decay_t<Handler>, Completion>>>
    explicit Completion(Handler&& handler)
        : held_(std::make_unique<Held<std::decay_t<Handler>>>(std::forward<Handler>(handler))) {}
    void operator()(Args... args) {
        // What it holds goes before the call returns: the handler may start what comes next.
        std::unique_ptr<Base> held = std::move(held_);
        held->call(std::forward<Args>(args)...);
    }

private:
    struct Base {
        virtual ~Base() = default;
        virtual void call(Args... args) = 0;
    };
    template <class Handler>
    struct Held final : Base {
        template <class H>
        explicit Held(H&& h) : handler(std::forward<H>(h)) {}
        void call(Args... args) override { std::move(handler)(std::forward<Args>(args)...); }
        Handler handler;
    };
    std::unique_ptr<Base> held_;
};

using Transferred = Completion<void(error_code, std::size_t)>;

// What carries the WebSocket's bytes: a connection to the relay, plain or over TLS.
class Layer {
public:
    virtual ~Layer() = default;
    // Reaches the relay before `deadline`: `done` gets "" when the bytes can flow, else the line.
    virtual void open(Clock::time_point deadline, Completion<void(std::string)> done) = 0;
    // What open() is doing, for the line when it does not end in time.
    virtual const std::string& step() const = 0;
    virtual void read_some(std::vector<asio::mutable_buffer> buffers, Transferred done) = 0;
    virtual void write_some(std::vector<asio::const_buffer> buffers, Transferred done) = 0;
    // The WebSocket's end of the connection under it, as its role does it.
    virtual void teardown(beast::role_type role, Completion<void(error_code)> done) = 0;
    // At once: everything still under way ends with an error.
    virtual void close() = 0;
};

std::unique_ptr<Layer> tcp_layer(asio::io_context& io, const RoomLink& link);
std::unique_ptr<Layer> tls_layer(asio::io_context& io, const RoomLink& link);

// What both layers begin with: finds the link's relay and connects `stream` to it before
// `deadline`. `step` says how far it came; `done` gets "" or the line.
void connect(asio::ip::tcp::resolver& resolver, beast::tcp_stream& stream, const RoomLink& link,
             Clock::time_point deadline, std::string& step, Completion<void(std::string)> done);

// The stream Beast's WebSocket is given: an AsyncStream over whichever layer.
class Stream {
public:
    using executor_type = asio::io_context::executor_type;
    Stream(asio::io_context& io, std::unique_ptr<Layer> layer) : executor_(io.get_executor()), layer_(std::move(layer)) {}
    executor_type get_executor() const noexcept { return executor_; }
    Layer& layer() { return *layer_; }

    template <class Buffers, class Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler) {
        layer_->read_some(gather<asio::mutable_buffer>(buffers), Transferred(std::forward<Handler>(handler)));
    }
    template <class Buffers, class Handler>
    void async_write_some(const Buffers& buffers, Handler&& handler) {
        layer_->write_some(gather<asio::const_buffer>(buffers), Transferred(std::forward<Handler>(handler)));
    }

    // Found by Beast: how its WebSocket ends the stream, and closes it when time is up.
    template <class Handler>
    friend void async_teardown(beast::role_type role, Stream& stream, Handler&& handler) {
        stream.layer_->teardown(role, Completion<void(error_code)>(std::forward<Handler>(handler)));
    }
    friend void beast_close_socket(Stream& stream) { stream.layer_->close(); }

private:
    // A read or write of some bytes may take fewer pieces than it is offered.
    template <class Buffer, class Buffers>
    static std::vector<Buffer> gather(const Buffers& buffers) {
        std::vector<Buffer> out;
        for (auto i = asio::buffer_sequence_begin(buffers); i != asio::buffer_sequence_end(buffers) && out.size() < 16; ++i)
            out.push_back(Buffer(*i));
        return out;
    }

    executor_type executor_;
    std::unique_ptr<Layer> layer_;
};

}  // namespace net::relay_socket
