// The relay's WebSocket over plain TCP (http:// links), and the connection both layers begin with.
#include <boost/asio/connect.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include "net/relay_socket.h"

namespace net::relay_socket {

namespace {

using tcp = asio::ip::tcp;

class TcpLayer final : public Layer {
public:
    TcpLayer(asio::io_context& io, const RoomLink& link) : link_(link), resolver_(io), stream_(io) {}

    void open(Clock::time_point deadline, Completion<void(std::string)> done) override {
        connect(resolver_, stream_, link_, deadline, step_, std::move(done));
    }
    const std::string& step() const override { return step_; }
    // The vector may go when this returns, as Asio copies the buffer sequence; the memory it
    // points to must last until `done` runs.
    void read_some(std::vector<asio::mutable_buffer> buffers, Transferred done) override {
        stream_.async_read_some(buffers, std::move(done));
    }
    void write_some(std::vector<asio::const_buffer> buffers, Transferred done) override {
        stream_.async_write_some(buffers, std::move(done));
    }
    void teardown(beast::role_type role, Completion<void(error_code)> done) override {
        beast::websocket::async_teardown(role, stream_.socket(), std::move(done));
    }
    // Covers both stages of open(): cancel() ends a pending lookup, closing the socket ends a
    // connect, read or write. The error_code overload keeps close from throwing.
    void close() override {
        resolver_.cancel();
        error_code ignored;
        stream_.socket().close(ignored);
    }

private:
    // A copy, because open() reads it after the constructor's caller may have let its own go.
    RoomLink link_;
    tcp::resolver resolver_;
    beast::tcp_stream stream_;
    std::string step_;
};

}  // namespace

// The handlers hold `stream` and `step` by reference, so both must outlive the attempt; `link`
// need not, as `where` is built beforehand. `step` is set before each stage, so a failure names
// the stage it happened in. `done` moves from the outer handler to the inner one and is called
// once, on whichever path ends the attempt.
void connect(tcp::resolver& resolver, beast::tcp_stream& stream, const RoomLink& link, Clock::time_point deadline,
             std::string& step, Completion<void(std::string)> done) {
    step = "cannot find the relay " + link.host;
    resolver.async_resolve(link.host, std::to_string(link.port),
                           [&stream, &step, deadline, where = host_and_port(link), done = std::move(done)](
                               const error_code& e, tcp::resolver::results_type found) mutable {
                               if (e) return done(step + ": " + e.message());
                               step = "cannot reach the relay at " + where;
                               stream.expires_at(deadline);
                               stream.async_connect(found, [&stream, &step, done = std::move(done)](
                                                               const error_code& e2, const tcp::endpoint&) mutable {
                                   if (e2) return done(step + ": " + e2.message());
                                   // The expiry would otherwise stay in force and fail later reads
                                   // and writes once the deadline passed.
                                   stream.expires_never();
                                   error_code ignored;
                                   // Sends small frames at once instead of holding them back to be
                                   // merged; a failure here is ignored, since the connection works
                                   // without it.
                                   stream.socket().set_option(tcp::no_delay(true), ignored);
                                   done("");
                               });
                           });
}

std::unique_ptr<Layer> tcp_layer(asio::io_context& io, const RoomLink& link) {
    return std::make_unique<TcpLayer>(io, link);
}

}  // namespace net::relay_socket
