// The relay's WebSocket over TLS (https:// links: wss://), its certificate checked as a browser
// does: against this machine's trusted authorities and for the link's host, with nothing to turn
// it off. The one file of the game with OpenSSL.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "net/relay_socket.h"

namespace net::relay_socket {

namespace {

namespace ssl = asio::ssl;

// The context is made ready before the stream, whose connection takes the context's settings as
// they are when it is made. The certificate the relay shows must come from an authority this
// machine trusts (its default store, or SSL_CERT_FILE / SSL_CERT_DIR as OpenSSL reads them); TLS
// 1.2 at least, as the browsers ask.
struct Context {
    ssl::context context{ssl::context::tls_client};
    error_code trouble;
    Context() {
        context.set_default_verify_paths(trouble);
        if (!trouble) context.set_verify_mode(ssl::verify_peer, trouble);
        SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    }
};

class TlsLayer final : public Layer {
public:
    TlsLayer(asio::io_context& io, const RoomLink& link) : link_(link), resolver_(io), stream_(io, tls_.context) {}

    void open(Clock::time_point deadline, Completion<void(std::string)> done) override {
        std::string line;
        if (!trust(line)) {
            // Never at once: a handler runs only when the io_context runs it.
            return asio::post(resolver_.get_executor(), [line, done = std::move(done)]() mutable { done(line); });
        }
        connect(resolver_, beast::get_lowest_layer(stream_), link_, deadline, step_,
                Completion<void(std::string)>([this, done = std::move(done)](std::string failure) mutable {
                    if (!failure.empty()) return done(std::move(failure));
                    stream_.async_handshake(ssl::stream_base::client, [this, done = std::move(done)](const error_code& e) mutable {
                        done(e ? step_ + ": " + refusal(e) : std::string());
                    });
                }));
    }
    const std::string& step() const override { return step_; }
    void read_some(std::vector<asio::mutable_buffer> buffers, Transferred done) override {
        stream_.async_read_some(buffers, std::move(done));
    }
    void write_some(std::vector<asio::const_buffer> buffers, Transferred done) override {
        stream_.async_write_some(buffers, std::move(done));
    }
    void teardown(beast::role_type role, Completion<void(error_code)> done) override {
        // The stream's own, found by its namespace: the TLS shutdown, then the socket's.
        using beast::websocket::async_teardown;
        async_teardown(role, stream_, std::move(done));
    }
    void close() override {
        resolver_.cancel();
        error_code ignored;
        beast::get_lowest_layer(stream_).socket().close(ignored);
    }

private:
    RoomLink link_;
    asio::ip::tcp::resolver resolver_;
    Context tls_;
    beast::ssl_stream<beast::tcp_stream> stream_;
    std::string step_;

    // The certificate must name the link's host too, and the host goes out as the server name, so
    // that a proxy serving several names shows the right one.
    bool trust(std::string& error) {
        error_code e = tls_.trouble;
        if (!e) stream_.set_verify_mode(ssl::verify_peer, e);
        if (e) return error = "cannot read this machine's trusted certificates: " + e.message(), false;
        error_code not_address;
        const bool address = (asio::ip::make_address(link_.host, not_address), !not_address);
        stream_.set_verify_callback(
            [check = ssl::host_name_verification(link_.host), address](bool preverified, ssl::verify_context& context) {
                if (check(preverified, context)) return true;
                // The check says no more than no: the reason is kept for the line to say.
                if (preverified)
                    X509_STORE_CTX_set_error(context.native_handle(),
                                             address ? X509_V_ERR_IP_ADDRESS_MISMATCH : X509_V_ERR_HOSTNAME_MISMATCH);
                return false;
            });
        // A server name is a name: an address is never sent as one.
        if (!address && !SSL_set_tlsext_host_name(stream_.native_handle(), link_.host.c_str()))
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
        const long verdict = SSL_get_verify_result(stream_.native_handle());
        if (verdict == X509_V_ERR_HOSTNAME_MISMATCH || verdict == X509_V_ERR_IP_ADDRESS_MISMATCH)
            return "its certificate is not for " + link_.host + " (" + said + ")";
        if (verdict == X509_V_OK) return "its certificate cannot be trusted (" + said + ")";
        return std::string("its certificate cannot be trusted: ") + X509_verify_cert_error_string(verdict) + " (" +
               said + ")";
    }
};

}  // namespace

std::unique_ptr<Layer> tls_layer(asio::io_context& io, const RoomLink& link) {
    return std::make_unique<TlsLayer>(io, link);
}

}  // namespace net::relay_socket
