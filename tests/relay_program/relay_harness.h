// A relay run as a program of its own on 127.0.0.1 with a port the system chose, and WebSocket
// and HTTP clients for it (Boost.Beast), each operation bounded in time.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/folder.h"
#include "support/process.h"

namespace relay_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using Clock = std::chrono::steady_clock;

// Taken on the steady clock, so a change of the system's time during a test does not distort the
// result.
inline double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// The relay with a site of a few files, a link out of it and a folder in it.
class Relay {
public:
    // `wrapper` goes before the relay's own command line (a shell that sets a limit first).
    explicit Relay(const std::vector<std::string>& options = {}, const std::string& name = "relay",
                   const std::vector<std::string>& wrapper = {})
        : folder_(name, false) {
        const support::fs::path site = folder_.path / "site";
        support::fs::create_directories(site / "sub");
        std::ofstream(site / "index.html") << "<!doctype html><title>Zorvane</title>\n";
        std::ofstream(site / "page.js") << "// page\n";
        std::ofstream(site / "page.css") << "body{}\n";
        std::ofstream(site / "zorvane.wasm", std::ios::binary) << std::string("\0asm\1\0\0\0", 8);
        std::ofstream(site / "zorvane.data", std::ios::binary) << std::string(3000, '\x5a');
        std::ofstream(site / "sub" / "inner.txt") << "inner\n";
        std::ofstream(folder_.path / "secret.txt") << "secret\n";
        support::fs::create_symlink(folder_.path / "secret.txt", site / "escape.txt");
        support::fs::create_symlink("/etc", site / "etc");
        std::vector<std::string> argv = wrapper;
        for (const std::string& a : {std::string(ZRV_RUN_DIR "/zorvane-relay"), std::string("--site"), site.string(),
                                     std::string("--bind"), std::string("127.0.0.1"), std::string("--port"),
                                     std::string("0")})
            argv.push_back(a);
        argv.insert(argv.end(), options.begin(), options.end());
        // The whole suite runs again on one thread (ZRV_RELAY_TEST_THREADS=1); otherwise the relay
        // takes as many threads as the machine has cores, as it does by default.
        const char* threads = std::getenv("ZRV_RELAY_TEST_THREADS");
        if (threads && std::find(options.begin(), options.end(), "--threads") == options.end()) {
            argv.push_back("--threads");
            argv.push_back(threads);
        }
        out_ = folder_.path / "out.txt";
        process_.emplace(argv, folder_.path, out_, folder_.path / "err.txt");
        const bool metrics = std::find(options.begin(), options.end(), "--metrics") != options.end();
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end && (port == 0 || (metrics && metrics_port == 0))) {
            std::ifstream f(out_);
            std::string line;
            bool again = true;
            while (std::getline(f, line)) {
                if (line.find("listening on http://127.0.0.1:") != std::string::npos)
                    port = static_cast<std::uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
                if (line.find("metrics on http://") != std::string::npos)
                    metrics_port = static_cast<std::uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
                again = false;
            }
            if (again || port == 0 || (metrics && metrics_port == 0))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_NE(port, 0) << "the relay did not say its port: " << process_->err();
    }
    support::Process& process() { return *process_; }
    std::uint16_t port = 0;
    std::uint16_t metrics_port = 0;

private:
    // Declared first and so destroyed last: the process object goes before the folder its program
    // runs in.
    support::Folder folder_;
    support::fs::path out_;
    // Optional, because the program can start only once the constructor has written the site.
    std::optional<support::Process> process_;
};

// What one read came to. `kind` says which other fields count; its default, nothing, is what a
// read that ran out of time returns.
struct Received {
    enum class Kind { binary, text, closed, failed, nothing } kind = Kind::nothing;
    std::string data;           // a message's bytes
    std::uint16_t code = 0;     // a close frame's
    std::string reason;         // a close frame's
    std::string error;          // for failed
};

inline std::string describe(const Received& r) {
    switch (r.kind) {
    case Received::Kind::binary: return "binary of " + std::to_string(r.data.size()) + " bytes";
    case Received::Kind::text: return "text \"" + r.data + "\"";
    case Received::Kind::closed: return "closed " + std::to_string(r.code) + " \"" + r.reason + "\"";
    case Received::Kind::failed: return "failed: " + r.error;
    case Received::Kind::nothing: return "nothing in time";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "?";
}

class Client {
public:
    // Opens a WebSocket to the relay at `target` ("/relay?new", ...); `opened` tells whether the
    // upgrade was accepted.
    // `from` is the client's own address (any of 127.0.0.0/8 is one on the loopback interface);
    // `headers` go into the upgrade request.
    Client(std::uint16_t port, const std::string& target, const std::string& from = "127.0.0.1",
           const std::vector<std::pair<std::string, std::string>>& headers = {}) {
        error_code ec;
        tcp::socket& s = beast::get_lowest_layer(ws_).socket();
        s.open(tcp::v4(), ec);
        if (!ec) s.bind(tcp::endpoint(asio::ip::make_address(from), 0), ec);
        if (!ec) s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
        if (ec) return;
        ws_.set_option(websocket::stream_base::decorator([headers](websocket::request_type& req) {
            for (const auto& [name, value] : headers) req.set(name, value);
        }));
        bool done = false;
        ws_.async_handshake(response_, "127.0.0.1:" + std::to_string(port), target, [&](error_code e) {
            done = true;
            ec = e;
        });
        run_until(done, 5);
        opened = done && !ec;
        ws_.read_message_max(0);
    }
    bool opened = false;
    websocket::response_type response_;

    Received read(double seconds = 5) {
        Received r;
        bool done = false;
        error_code ec;
        // async_read appends to the buffer, so without this a message would start with the bytes
        // of the one before.
        buffer_.clear();
        ws_.async_read(buffer_, [&](error_code e, std::size_t) {
            done = true;
            ec = e;
        });
        run_until(done, seconds);
        if (!done) {
            // The handler refers to `done` and `ec` on this stack. The read is cancelled and run
            // to its end before returning, so that the handler cannot come later and write to
            // variables that are gone.
            beast::get_lowest_layer(ws_).cancel();
            run_until(done, 5);
            return r;
        }
        // A close frame that came is the relay's word, even when the connection's own end
        // after it was abrupt.
        if (ec == websocket::error::closed || (ec && ws_.reason().code != 0)) {
            r.kind = Received::Kind::closed;
            r.code = ws_.reason().code;
            r.reason = std::string(ws_.reason().reason.data(), ws_.reason().reason.size());
        } else if (ec) {
            r.kind = Received::Kind::failed;
            r.error = ec.message();
        } else {
            // got_text tells the type of the message just read, so it is asked before another read
            // starts.
            r.kind = ws_.got_text() ? Received::Kind::text : Received::Kind::binary;
            r.data = beast::buffers_to_string(buffer_.data());
        }
        return r;
    }

    bool send(const std::string& bytes, bool text = false) {
        // The stream keeps this setting from one message to the next, so each send sets it; false
        // means binary.
        ws_.text(text);
        bool done = false;
        error_code ec;
        ws_.async_write(asio::buffer(bytes), [&](error_code e, std::size_t) {
            done = true;
            ec = e;
        });
        run_until(done, 5);
        // True means the bytes were handed to the connection, not that the relay accepted them.
        return done && !ec;
    }

    // Bytes on the connection as they are, past the WebSocket's framing.
    void raw(const std::string& bytes) {
        error_code ec;
        asio::write(beast::get_lowest_layer(ws_).socket(), asio::buffer(bytes), ec);
    }

    // The same, with the error of the write.
    void raw_checked(const std::string& bytes, error_code& ec) {
        asio::write(beast::get_lowest_layer(ws_).socket(), asio::buffer(bytes), ec);
    }

    // Goes away without a word, as a machine whose cable is pulled does not even manage: the
    // socket is closed.
    void drop() {
        error_code ec;
        beast::get_lowest_layer(ws_).socket().close(ec);
    }

private:
    // Runs handlers until one sets `done` or the time is up. The 20 ms slices bring the loop back
    // to check the deadline even when nothing happens on the connection.
    void run_until(bool& done, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        // An io_context that ran out of work counts as stopped and would return at once from later
        // runs, so each operation restarts it.
        io_.restart();
        while (!done && Clock::now() < end) io_.run_one_for(std::chrono::milliseconds(20));
    }

    // Declared before the stream, which is built on it and must be destroyed first.
    asio::io_context io_;
    websocket::stream<beast::tcp_stream> ws_{io_};
    beast::flat_buffer buffer_;
};

// One HTTP request on a connection of its own; the response, or a status of 0.
inline http::response<http::string_body> fetch(std::uint16_t port, const std::string& target,
                                               http::verb verb = http::verb::get,
                                               const std::vector<std::pair<std::string, std::string>>& headers = {},
                                               const std::string& from = "127.0.0.1") {
    asio::io_context io;
    beast::tcp_stream stream(io);
    http::response<http::string_body> res;
    // A response made here says 200 until told otherwise: one that never came must not.
    res.result(http::status::unknown);
    error_code ec;
    stream.socket().open(tcp::v4(), ec);
    if (!ec) stream.socket().bind(tcp::endpoint(asio::ip::make_address(from), 0), ec);
    if (!ec) stream.socket().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return res;
    http::request<http::empty_body> req(verb, target, 11);
    req.set(http::field::host, "127.0.0.1");
    for (const auto& [name, value] : headers) req.set(name, value);
    stream.expires_after(std::chrono::seconds(5));
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.skip(verb == http::verb::head);
    bool done = false;
    http::async_write(stream, req, [&](error_code e, std::size_t) {
        if (e) {
            done = true;
            return;
        }
        http::async_read(stream, buffer, parser, [&](error_code, std::size_t) { done = true; });
    });
    io.run_for(std::chrono::seconds(6));
    if (done && parser.is_header_done()) res = parser.release();
    return res;
}

}  // namespace relay_test
