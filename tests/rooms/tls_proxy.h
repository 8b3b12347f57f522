// What stands in front of a relay on the internet, for tests on 127.0.0.1: certificates made at
// test time by Debian's openssl command (an authority of the test's own and servers' certificates
// it signed), and a proxy that takes TLS on a port the system chose and passes the bytes as they
// are to a relay's plain port, ending its side with a close_notify as nginx does.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/folder.h"
#include "support/process.h"

namespace tls_test {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// An authority and the certificates it signs, in a folder of their own; the keys are P-256, which
// openssl makes at once.
class Authority {
public:
    Authority(support::Folder& folder, const std::string& name) : folder_(folder), name_(name) {
        openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                 "-subj", "/CN=Zorvane test authority " + name, "-keyout", key().string(), "-out", pem().string(),
                 "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"});
    }
    // The authority's certificate, for SSL_CERT_FILE.
    fs::path pem() const { return folder_ / (name_ + "-ca.pem"); }

    struct Issued {
        fs::path certificate, key;
    };
    // A server's certificate for `names` (subjectAltName entries: "IP:127.0.0.1", "DNS:localhost").
    Issued issue(const std::string& server, const std::string& names) {
        const Issued out{folder_ / (server + ".pem"), folder_ / (server + ".key")};
        const fs::path request = folder_ / (server + ".csr"), extensions = folder_ / (server + ".ext");
        folder_.write(server + ".ext", "subjectAltName=" + names +
                                           "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                                           "extendedKeyUsage=serverAuth\n");
        openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj",
                 "/CN=" + server, "-keyout", out.key.string(), "-out", request.string()});
        openssl({"x509", "-req", "-in", request.string(), "-CA", pem().string(), "-CAkey", key().string(),
                 "-set_serial", std::to_string(++serial_), "-days", "2", "-extfile", extensions.string(), "-out",
                 out.certificate.string()});
        return out;
    }

private:
    support::Folder& folder_;
    std::string name_;
    int serial_ = 0;
    fs::path key() const { return folder_ / (name_ + "-ca.key"); }
    void openssl(std::vector<std::string> args) {
        args.insert(args.begin(), "openssl");
        support::Process run(args, folder_.path, folder_ / "openssl.out", folder_ / "openssl.err");
        ASSERT_EQ(run.wait(30), 0) << run.err();
    }
};

// TLS on 127.0.0.1 (port 0) in front of 127.0.0.1:`to`, on a thread of its own until destroyed.
// An abrupt one drops the player's connection when the relay closes, without a close_notify, as
// some proxies do.
class TlsProxy {
public:
    TlsProxy(std::uint16_t to, const Authority::Issued& identity, bool abrupt = false) : to_(to), abrupt_(abrupt) {
        context_.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3);
        context_.use_certificate_chain_file(identity.certificate.string());
        context_.use_private_key_file(identity.key.string(), ssl::context::pem);
        acceptor_.open(tcp::v4());
        acceptor_.bind(tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        acceptor_.listen();
        port = acceptor_.local_endpoint().port();
        accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~TlsProxy() {
        io_.stop();
        thread_.join();
    }
    std::uint16_t port = 0;

private:
    // One player's connection: TLS from the player, plain TCP to the relay.
    struct Session : std::enable_shared_from_this<Session> {
        Session(tcp::socket socket, ssl::context& context, bool abrupt)
            : player(std::move(socket), context), relay(player.get_executor()), abrupt(abrupt) {}
        ssl::stream<tcp::socket> player;
        tcp::socket relay;
        std::array<char, 16384> from_player{}, from_relay{};

        void start(std::uint16_t to) {
            auto self = shared_from_this();
            player.async_handshake(ssl::stream_base::server, [self, to](const error_code& e) {
                if (e) return self->end();
                self->relay.async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), to), [self](const error_code& e2) {
                    if (e2) return self->end();
                    self->player_to_relay();
                    self->relay_to_player();
                });
            });
        }
        bool abrupt, reading = false, relay_gone = false;

        void player_to_relay() {
            // One read of the player's at a time: the close_notify waits for the one under way.
            if (relay_gone) return say_goodbye();
            auto self = shared_from_this();
            reading = true;
            player.async_read_some(asio::buffer(from_player), [self](const error_code& e, std::size_t n) {
                self->reading = false;
                if (e && self->relay_gone) return self->say_goodbye();
                if (e) {
                    // The player has gone (with a close_notify or without): the relay sees the end.
                    error_code ignored;
                    self->relay.shutdown(tcp::socket::shutdown_send, ignored);
                    return;
                }
                asio::async_write(self->relay, asio::buffer(self->from_player.data(), n), [self](const error_code& e2, std::size_t) {
                    if (!e2) self->player_to_relay();
                });
            });
        }
        void relay_to_player() {
            auto self = shared_from_this();
            relay.async_read_some(asio::buffer(from_relay), [self](const error_code& e, std::size_t n) {
                if (e) {
                    // The relay has closed: the player is told so in TLS's own words.
                    self->relay_gone = true;
                    if (self->abrupt) return self->end();
                    if (!self->reading) return self->say_goodbye();
                    error_code ignored;
                    self->player.lowest_layer().cancel(ignored);
                    return;
                }
                asio::async_write(self->player, asio::buffer(self->from_relay.data(), n), [self](const error_code& e2, std::size_t) {
                    if (!e2) self->relay_to_player();
                });
            });
        }
        void say_goodbye() {
            auto self = shared_from_this();
            player.async_shutdown([self](const error_code&) { self->end(); });
        }
        void end() {
            error_code ignored;
            player.lowest_layer().close(ignored);
            relay.close(ignored);
        }
    };

    void accept() {
        acceptor_.async_accept([this](const error_code& e, tcp::socket socket) {
            if (e) return;
            std::make_shared<Session>(std::move(socket), context_, abrupt_)->start(to_);
            accept();
        });
    }

    std::uint16_t to_;
    bool abrupt_;
    asio::io_context io_{1};
    ssl::context context_{ssl::context::tls_server};
    tcp::acceptor acceptor_{io_};
    std::thread thread_;
};

}  // namespace tls_test
