// The relay's WebSocket on the desktop: Boost.Beast on one io_context of the pipe's own, driven
// only while the lockstep reads or writes, so that every wait has the lockstep's deadline. An
// https:// link's relay is reached over TLS (wss://), its certificate checked as a browser does:
// against this machine's trusted authorities and for the link's host, with nothing to turn it off.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <type_traits>

#include "net/relay_pipe.h"

namespace net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// What a pipe over TLS holds besides its stream: the context, made ready before the stream, whose
// connection takes the context's settings as they are when it is made. The certificate the relay
// shows must come from an authority this machine trusts (its default store, or SSL_CERT_FILE /
// SSL_CERT_DIR as OpenSSL reads them); TLS 1.2 at least, as the browsers ask.
struct Tls {
    ssl::context context{ssl::context::tls_client};
    error_code trouble;
    Tls() {
        context.set_default_verify_paths(trouble);
        if (!trouble) context.set_verify_mode(ssl::verify_peer, trouble);
        SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    }
};
struct NoTls {};

template <bool secure>
class BeastPipe final : public RelayPipe {
    using Layer = std::conditional_t<secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

public:
    explicit BeastPipe(const RoomLink& link) : RelayPipe(host_and_port(link)), link_(link) {}
    ~BeastPipe() override { close(std::chrono::milliseconds(0)); }

    bool open(Clock::time_point deadline, std::string& error) {
        if constexpr (secure)
            if (!trust(error)) return false;
        bool done = false, shaking = false;
        error_code failure;
        tcp::resolver resolver(io_);
        std::string step = "cannot find the relay " + link_.host;
        // The WebSocket's handshake, once the stream under it is there.
        auto upgrade = [&] {
            step = "the relay at " + host_and_port(link_) + " does not take rooms";
            ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& r) {
                r.set(beast::http::field::user_agent, "zorvane");
            }));
            ws_.read_message_max(most_relay_message + 1024);
            ws_.async_handshake(host_and_port(link_), relay_target(link_), [&](const error_code& e3) {
                failure = e3;
                done = true;
            });
        };
        resolver.async_resolve(link_.host, std::to_string(link_.port), [&](const error_code& e, tcp::resolver::results_type found) {
            if (e) return failure = e, void(done = true);
            step = "cannot reach the relay at " + host_and_port(link_);
            beast::get_lowest_layer(ws_).expires_at(deadline);
            beast::get_lowest_layer(ws_).async_connect(found, [&](const error_code& e2, const tcp::endpoint&) {
                if (e2) return failure = e2, void(done = true);
                beast::get_lowest_layer(ws_).expires_never();
                beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true));
                if constexpr (secure) {
                    shaking = true;
                    ws_.next_layer().async_handshake(ssl::stream_base::client, [&](const error_code& e4) {
                        if (e4) return failure = e4, void(done = true);
                        shaking = false;
                        upgrade();
                    });
                } else {
                    upgrade();
                }
            });
        });
        while (!done && Clock::now() < deadline) run_until(deadline);
        if (!done) {
            resolver.cancel();
            shut();
            return error = step + ": it does not answer", false;
        }
        if constexpr (secure)
            if (failure && shaking) return error = step + ": " + refusal(failure), false;
        if (failure) return error = step + ": " + failure.message(), false;
        ws_.binary(true);
        opened_ = true;
        return true;
    }

    void close(std::chrono::milliseconds linger) override {
        if (!opened_) return;
        opened_ = false;
        // The close's handler may run only in shut(), below: what it sets must live until then.
        bool done = false;
        if (!over() && linger.count() > 0) {
            ws_.async_close(websocket::close_code::normal, [&](const error_code&) { done = true; });
            const auto end = Clock::now() + linger;
            while (!done && !over() && Clock::now() < end) run_until(end);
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
            return;
        }
        while (arrivals_ == had && !over() && Clock::now() < end) run_until(end);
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
            ended(0, "");
            opened_ = false;
            shut();
            return error = "the other machine stopped answering", false;
        }
        if (failure) {
            lost(failure);
            return error = end_line(), false;
        }
        return true;
    }

private:
    RoomLink link_;
    asio::io_context io_{1};
    [[no_unique_address]] std::conditional_t<secure, Tls, NoTls> tls_;
    websocket::stream<Layer> ws_ = make_stream();
    beast::flat_buffer buffer_;
    bool opened_ = false, reading_ = false, writing_ = false;
    uint64_t arrivals_ = 0;  // messages and endings, so that pump() sees one came

    websocket::stream<Layer> make_stream() {
        if constexpr (secure) return websocket::stream<Layer>(io_, tls_.context);
        else return websocket::stream<Layer>(io_);
    }

    // The certificate must name the link's host too, and the host goes out as the server name, so
    // that a proxy serving several names shows the right one.
    bool trust(std::string& error) {
        error_code e = tls_.trouble;
        if (!e) ws_.next_layer().set_verify_mode(ssl::verify_peer, e);
        if (e) return error = "cannot read this machine's trusted certificates: " + e.message(), false;
        error_code not_address;
        const bool address = (asio::ip::make_address(link_.host, not_address), !not_address);
        ws_.next_layer().set_verify_callback(
            [check = ssl::host_name_verification(link_.host), address](bool preverified, ssl::verify_context& context) {
                if (check(preverified, context)) return true;
                // The check says no more than no: the reason is kept for the line to say.
                if (preverified)
                    X509_STORE_CTX_set_error(context.native_handle(),
                                             address ? X509_V_ERR_IP_ADDRESS_MISMATCH : X509_V_ERR_HOSTNAME_MISMATCH);
                return false;
            });
        // A server name is a name: an address is never sent as one.
        if (!address && !SSL_set_tlsext_host_name(ws_.next_layer().native_handle(), link_.host.c_str()))
            return error = "cannot reach the relay at " + host_and_port(link_) + ": the name is too long for TLS", false;
        return true;
    }

    // Why the TLS handshake failed, for the player: a certificate that does not pass is the
    // usual case, and what to do about it depends on why.
    std::string refusal(const error_code& failure) {
        const auto code = static_cast<unsigned long>(failure.value());
        const bool openssl = failure.category() == asio::error::get_ssl_category();
        const char* reason = openssl ? ERR_reason_error_string(code) : nullptr;
        const std::string said = reason ? reason : failure.message();
        // What a server that speaks no TLS on that port does, the relay's own plain port among them.
        if (failure == ssl::error::stream_truncated || failure == asio::error::eof)
            return "the TLS handshake failed (the other end closed the connection)";
        if (!openssl || ERR_GET_REASON(code) != SSL_R_CERTIFICATE_VERIFY_FAILED)
            return "the TLS handshake failed (" + said + ")";
        const long verdict = SSL_get_verify_result(ws_.next_layer().native_handle());
        if (verdict == X509_V_ERR_HOSTNAME_MISMATCH || verdict == X509_V_ERR_IP_ADDRESS_MISMATCH)
            return "its certificate is not for " + link_.host + " (" + said + ")";
        if (verdict == X509_V_OK) return "its certificate cannot be trusted (" + said + ")";
        return std::string("its certificate cannot be trusted: ") + X509_verify_cert_error_string(verdict) + " (" +
               said + ")";
    }

    // Closes the socket and lets every handler still waiting end, as they hold the callers'
    // variables.
    void shut() {
        error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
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
    void lost(const error_code& e) {
        // The relay's close frame may be followed by an abrupt end instead of a clean one (a
        // proxy's, or a socket that the relay closed before this side's own close frame got
        // there): the reason came all the same.
        const bool reasoned = e == websocket::error::closed || ws_.reason().code != 0;
        if (reasoned) ended(ws_.reason().code, std::string(ws_.reason().reason.c_str()));
        else ended(0, "");
    }
    void start_reading() {
        if (reading_ || over()) return;
        reading_ = true;
        ws_.async_read(buffer_, [this](const error_code& e, std::size_t) {
            reading_ = false;
            ++arrivals_;
            if (e) return lost(e);
            const auto bytes = buffer_.cdata();
            arrived(ws_.got_text(), static_cast<const uint8_t*>(bytes.data()), bytes.size());
            buffer_.consume(buffer_.size());
            start_reading();
        });
    }
};

template <bool secure>
bool open_with(const RoomLink& link, Pipe::Clock::time_point deadline, std::unique_ptr<RelayPipe>& out,
               std::string& error) {
    auto pipe = std::make_unique<BeastPipe<secure>>(link);
    if (!pipe->open(deadline, error)) return false;
    out = std::move(pipe);
    return true;
}

}  // namespace

bool open_relay(const RoomLink& link, Pipe::Clock::time_point deadline, std::unique_ptr<RelayPipe>& out,
                std::string& error) {
    return link.secure ? open_with<true>(link, deadline, out, error) : open_with<false>(link, deadline, out, error);
}

}  // namespace net
