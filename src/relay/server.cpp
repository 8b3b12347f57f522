/*
 * Runs the relay's network side on one io_context. An accepted socket starts in an HttpSession,
 * which answers page requests and hands a WebSocket upgrade, socket included, to a WsSession. That
 * session reports its opening, messages and failure to the rooms and passes the resulting actions
 * to State::carry_out(), which finds the target sessions by id and calls their send() or end().
 * Sessions stay alive through their pending handlers, while State keeps only weak pointers to the
 * WebSocket ones. The handlers share State without locks, so they must not run concurrently.
 */
#include "relay/server.h"

#include <unistd.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "relay/room_names.h"
#include "relay/upgrade_target.h"

namespace relay {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

Millis now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The key rooms per address are counted by: IPv4 as it is, IPv6 by its /64, which is what one
// home or host is given.
std::string address_key(const asio::ip::address& a) {
    if (a.is_v6()) {
        const asio::ip::address_v6 v6 = a.to_v6();
        // An IPv4 client that arrives over an IPv6 socket gets the same key as over an IPv4 one.
        if (v6.is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
        asio::ip::address_v6::bytes_type bytes = v6.to_bytes();
        // Clearing bytes 8 to 15 leaves the first 64 bits, so clients that differ only in the
        // lower half share one count.
        for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
        return asio::ip::address_v6(bytes).to_string() + "/64";
    }
    return a.to_string();
}

std::string forwarded_address(std::string_view header, const asio::ip::address& peer) {
    // Takes what follows the last comma: "A, B" gives " B", trimmed below to "B", and a header
    // without a comma is used whole. A proxy appends the address it saw, so earlier entries came
    // with the request.
    std::string_view last = header.substr(header.rfind(',') == std::string_view::npos ? 0 : header.rfind(',') + 1);
    while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
    while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
    error_code ec;
    const asio::ip::address a = asio::ip::make_address(std::string(last), ec);
    return address_key(ec ? peer : a);
}

}  // namespace

class WsSession;

// What the sessions, the accept loop and the ticker share. Handlers hold it by shared_ptr, because
// they may still run after the Server is destroyed.
struct Server::State : std::enable_shared_from_this<Server::State> {
    State(asio::io_context& io, const Options& o, Site s, ConnectionBounds b)
        : io(io),
          options(o),
          site(std::move(s)),
          bounds(b),
          rooms(o.limits, [shard = o.shard] { return random_room_name(shard); }),
          acceptor(io),
          ticker(io) {}

    asio::io_context& io;
    Options options;
    Site site;
    ConnectionBounds bounds;
    Rooms rooms;
    tcp::acceptor acceptor;
    asio::steady_timer ticker;
    bool stopped = false;

    // Weak, since each session holds State: strong pointers here would form a cycle.
    std::unordered_map<Connection, std::weak_ptr<WsSession>> sockets;
    // Starts at 1 because the rooms take 0 as no connection.
    Connection next_id = 1;
    std::size_t loose = 0;  // connections not in a room

    // Actions carried out in order; one that leads to more (a send that finds its reader too
    // slow) adds them at the end instead of running inside another.
    std::deque<std::pair<Action, std::shared_ptr<const std::string>>> todo;
    bool carrying_out = false;
    void carry_out(std::vector<Action> actions, const std::shared_ptr<const std::string>& payload = nullptr);

    void accept();
    void tick();
};

namespace {

// Counts a connection as loose from its accept until it has a seat in a room or is gone.
class Loose {
public:
    explicit Loose(std::size_t& count) : count_(&count) { ++*count_; }
    // The source is left with null, so a connection handed from HttpSession to WsSession stays
    // counted once.
    Loose(Loose&& o) noexcept : count_(std::exchange(o.count_, nullptr)) {}
    Loose& operator=(Loose&&) = delete;
    ~Loose() { release(); }
    // Clearing the pointer lets on_accept() release early and the destructor call this again
    // without counting down twice.
    void release() {
        if (count_) --*count_;
        count_ = nullptr;
    }

private:
    std::size_t* count_;
};

}  // namespace

class WsSession : public std::enable_shared_from_this<WsSession> {
public:
    WsSession(beast::tcp_stream&& stream, std::shared_ptr<Server::State> s, std::string address, Loose loose)
        : ws_(std::move(stream)), s_(std::move(s)), id_(s_->next_id++), address_(std::move(address)), loose_(std::move(loose)) {}

    void accept(http::request<http::empty_body> req) {
        target_ = std::string(req.target());
        websocket::stream_base::timeout t;
        t.handshake_timeout = std::chrono::seconds(s_->bounds.handshake_seconds);
        t.idle_timeout = std::chrono::seconds(s_->bounds.silence_seconds);
        t.keep_alive_pings = true;
        ws_.set_option(t);
        // The size is checked as a message grows, so that one too large is answered with its
        // own reason; Beast's limit would end it with a code of its own.
        ws_.read_message_max(0);
        ws_.auto_fragment(false);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(http::field::server, "zorvane-relay"); }));
        // The deadline HttpSession set is still on the stream and would cut the WebSocket off; the
        // timeouts set above take over.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.async_accept(req, [self = shared_from_this()](error_code ec) { self->on_accept(ec); });
    }

    void send(const std::shared_ptr<const std::string>& data, bool text) {
        if (ending_) return;
        // queued_ includes the message being written. With a bound of 1048576 and messages of
        // 66560 bytes, fifteen fit (998400) and a sixteenth (1064960) ends the room. As send() is
        // called from carry_out(), the nested call only appends its actions, and end() reaches
        // this session after send() has returned.
        if (queued_ + data->size() > s_->bounds.send_queue_bytes) {
            s_->carry_out(s_->rooms.too_slow(id_));
            return;
        }
        queue_.push_back({data, text});
        queued_ += data->size();
        if (!writing_) write_next();
    }

    void end(Ending e) {
        if (ending_) return;
        ending_ = e;
        // What waits is of no use to a client being closed; only the message on its way stays.
        while (queue_.size() > (writing_ ? 1u : 0u)) {
            queued_ -= queue_.back().first->size();
            queue_.pop_back();
        }
        // If a write is in progress the close waits for it: on_write() calls write_next(), which
        // finds the queue empty and closes.
        if (!writing_) close();
    }

    // Gives up at once (the relay stops).
    void drop() {
        error_code ec;
        // Closing the socket makes the pending read fail, and on_read() then does the cleanup.
        beast::get_lowest_layer(ws_).socket().close(ec);
    }

private:
    void on_accept(error_code ec) {
        // After a failed handshake there is no entry in sockets and no seat to undo. The session
        // dies with its last handler, and loose_ counts it out.
        if (ec) return;
        // Must come before opened(): the answer is addressed to this id, and carry_out() skips ids
        // it cannot find.
        s_->sockets[id_] = weak_from_this();
        s_->carry_out(s_->rooms.opened(id_, address_, read_target(target_), now_ms()));
        // A seat makes it one of the rooms' connections, bounded by the rooms.
        if (!ending_) loose_.release();
        read();
    }

    void read() {
        ws_.async_read_some(in_, 16384,
                            [self = shared_from_this()](error_code ec, std::size_t) { self->on_read(ec); });
    }

    void on_read(error_code ec) {
        if (ec) {
            // A registered session leaves the table here, whether the other side closed, the
            // connection failed or drop() was called. gone() yields nothing if the room was
            // already closed. No further read is started, so the session is destroyed once its
            // remaining handlers finish.
            s_->sockets.erase(id_);
            s_->carry_out(s_->rooms.gone(id_));
            return;
        }
        // in_ gathers a message across reads, so this is its size so far. With the bound at 66560,
        // four full reads give 65536 and the session reads on; if a fifth adds 1025 bytes or more,
        // the room is closed before the message is complete.
        const std::size_t size = in_.size();
        if (ending_) {
            // Closing: what still comes is read only to reach the other side's close.
            in_.consume(size);
        } else if (size > s_->rooms.limits().max_message) {
            in_.consume(size);
            s_->carry_out(s_->rooms.message(id_, ws_.got_text(), size, now_ms()));
        } else if (ws_.is_message_done()) {
            // Copied out before consume() gives the bytes up, because the other client's queue may
            // hold them long after this handler.
            const auto data = beast::buffers_to_string(in_.data());
            in_.consume(size);
            s_->carry_out(s_->rooms.message(id_, ws_.got_text(), size, now_ms()),
                         std::make_shared<const std::string>(std::move(data)));
        }
        read();
    }

    void write_next() {
        if (queue_.empty()) {
            if (ending_ && !close_sent_) close();
            return;
        }
        writing_ = true;
        // Text or binary is a setting of the stream, not of the single write, so it is set again
        // for each message.
        ws_.text(queue_.front().second);
        ws_.async_write(asio::buffer(*queue_.front().first),
                        [self = shared_from_this()](error_code ec, std::size_t) { self->on_write(ec); });
    }

    void on_write(error_code ec) {
        writing_ = false;
        // The message stayed at the front during the write, which kept its buffer alive and its
        // size counted.
        queued_ -= queue_.front().first->size();
        queue_.pop_front();
        if (ec) {
            drop();
            return;
        }
        write_next();
    }

    // Needs ending_ to be set: end() does so before calling this, and write_next() checks it.
    // close_sent_ keeps write_next() from starting a second close.
    void close() {
        close_sent_ = true;
        websocket::close_reason why;
        why.code = static_cast<std::uint16_t>(*ending_);
        const std::string_view text = reason(*ending_);
        why.reason.assign(text.data(), text.size());
        ws_.async_close(why, [self = shared_from_this()](error_code ec) {
            if (ec) self->drop();
        });
    }

    websocket::stream<beast::tcp_stream> ws_;
    std::shared_ptr<Server::State> s_;
    Connection id_;
    std::string address_;
    // Declared after s_, so it is destroyed first, while the State that holds its counter is still
    // alive.
    Loose loose_;
    std::string target_;
    beast::flat_buffer in_;
    std::deque<std::pair<std::shared_ptr<const std::string>, bool>> queue_;
    std::size_t queued_ = 0;
    bool writing_ = false;
    std::optional<Ending> ending_;
    bool close_sent_ = false;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket&& socket, std::shared_ptr<Server::State> s)
        : stream_(std::move(socket)), s_(std::move(s)), loose_(s_->loose) {}

    void read() {
        // A parser takes one message, so each request on a kept connection gets a new one. buffer_
        // stays, as it may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(s_->bounds.request_head_bytes));
        parser_->body_limit(0);
        // The time runs from here, so it also limits how long a kept connection may wait before
        // its next request.
        stream_.expires_after(std::chrono::seconds(s_->bounds.request_seconds));
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](error_code ec, std::size_t) { self->on_read(ec); });
    }

private:
    void on_read(error_code ec) {
        if (ec) return close();
        http::request<http::empty_body> req = parser_->release();
        if (websocket::is_upgrade(req)) {
            if (path_of(req.target()) != relay_path) return answer(req, http::status::not_found, "no such path\n");
            error_code peer_ec;
            const tcp::endpoint peer = stream_.socket().remote_endpoint(peer_ec);
            if (peer_ec) return close();
            const auto forwarded = req.find("X-Forwarded-For");
            const std::string address = s_->options.behind_proxy && forwarded != req.end()
                                            ? forwarded_address(forwarded->value(), peer.address())
                                            : address_key(peer.address());
            // The stream and the loose count move to the new session. No handler is started here,
            // so this HttpSession is destroyed when the current one returns, and its stream must
            // not be used again.
            std::make_shared<WsSession>(std::move(stream_), s_, address, std::move(loose_))->accept(std::move(req));
            return;
        }
        if (req.method() != http::verb::get && req.method() != http::verb::head)
            return answer(req, http::status::method_not_allowed, "only GET and HEAD\n");
        std::optional<Site::File> file = s_->site.open(req.target());
        if (!file) return answer(req, http::status::not_found, "not found\n");
        // The file comes with an open descriptor. HEAD needs only its size and type, so it is
        // closed here; for GET, beast::file takes it over.
        if (req.method() == http::verb::head) {
            ::close(file->fd);
            auto res = std::make_shared<http::response<http::empty_body>>(http::status::ok, req.version());
            headers(*res, req, file->type);
            res->content_length(file->size);
            return write(res);
        }
        auto res = std::make_shared<http::response<http::file_body>>(http::status::ok, req.version());
        headers(*res, req, file->type);
        beast::file f;
        f.native_handle(file->fd);
        error_code body_ec;
        res->body().reset(std::move(f), body_ec);
        if (body_ec) return answer(req, http::status::not_found, "not found\n");
        res->prepare_payload();
        write(res);
    }

    template <class Response>
    void headers(Response& res, const http::request<http::empty_body>& req, std::string_view type) {
        res.set(http::field::server, "zorvane-relay");
        res.set(http::field::content_type, type);
        res.set("X-Content-Type-Options", "nosniff");
        res.set(http::field::cache_control, "no-cache");
        res.keep_alive(req.keep_alive());
    }

    void answer(const http::request<http::empty_body>& req, http::status status, std::string_view text) {
        auto res = std::make_shared<http::response<http::string_body>>(status, req.version());
        headers(*res, req, "text/plain; charset=utf-8");
        if (status == http::status::method_not_allowed) res->set(http::field::allow, "GET, HEAD");
        if (req.method() != http::verb::head) res->body() = std::string(text);
        res->prepare_payload();
        // prepare_payload() saw an empty body, but HEAD reports the length GET would have: 10 for
        // "not found\n".
        if (req.method() == http::verb::head) res->content_length(text.size());
        write(res);
    }

    template <class Response>
    void write(const std::shared_ptr<Response>& res) {
        stream_.expires_after(std::chrono::seconds(s_->bounds.response_seconds));
        // The handler holds res because async_write() only refers to it. A response whose end is
        // marked by closing, or a failed write, ends the connection; otherwise the next request is
        // read.
        http::async_write(stream_, *res, [self = shared_from_this(), res](error_code ec, std::size_t) {
            if (ec || res->need_eof()) return self->close();
            self->read();
        });
    }

    void close() {
        error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.close();
    }

    beast::tcp_stream stream_;
    std::shared_ptr<Server::State> s_;
    Loose loose_;
    beast::flat_buffer buffer_{16384};
    std::optional<http::request_parser<http::empty_body>> parser_;
};

void Server::State::carry_out(std::vector<Action> actions, const std::shared_ptr<const std::string>& payload) {
    for (Action& a : actions) {
        const bool forward = a.kind == Action::Kind::forward;
        todo.emplace_back(std::move(a), forward ? payload : nullptr);
    }
    if (carrying_out) return;
    carrying_out = true;
    while (!todo.empty()) {
        auto [action, data] = std::move(todo.front());
        todo.pop_front();
        // An earlier action or a failed read may have removed the target by now; its action is
        // then dropped.
        const auto it = sockets.find(action.to);
        if (it == sockets.end()) continue;
        const std::shared_ptr<WsSession> to = it->second.lock();
        if (!to) continue;
        switch (action.kind) {
        case Action::Kind::text: to->send(std::make_shared<const std::string>(std::move(action.text)), true); break;
        case Action::Kind::forward:
            if (data) to->send(data, false);
            break;
        case Action::Kind::end: to->end(action.ending); break;
        }
    }
    carrying_out = false;
}

void Server::State::accept() {
    acceptor.async_accept([this, self = shared_from_this()](error_code ec, tcp::socket socket) {
        if (stopped) return;
        if (!ec) {
            // The count rises in HttpSession's constructor. At a bound of 512, a connection
            // arriving while 512 are loose is closed before anything is read from it.
            if (loose >= bounds.loose_connections) {
                error_code ignored;
                socket.close(ignored);
            } else {
                error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                std::make_shared<HttpSession>(std::move(socket), shared_from_this())->read();
            }
        }
        // Reached after a success, a refusal or an error, so a failed accept does not end the
        // loop.
        accept();
    });
}

// Runs about once a second, so a room may outlast its idle time by about that much.
void Server::State::tick() {
    ticker.expires_after(std::chrono::seconds(1));
    ticker.async_wait([this, self = shared_from_this()](error_code ec) {
        if (ec || stopped) return;
        carry_out(rooms.tick(now_ms()));
        tick();
    });
}

// Opening, binding and listening use the throwing calls, so a failure leaves no Server behind. The
// address may be reused only if that is set before bind(). accept() and tick() start here rather
// than in State's constructor, because shared_from_this() works only once a shared_ptr owns the
// object.
Server::Server(asio::io_context& io, const Options& options, Site site, ConnectionBounds bounds)
    : state_(std::make_shared<State>(io, options, std::move(site), bounds)) {
    const tcp::endpoint at(asio::ip::make_address(options.bind), options.port);
    state_->acceptor.open(at.protocol());
    state_->acceptor.set_option(asio::socket_base::reuse_address(true));
    state_->acceptor.bind(at);
    state_->acceptor.listen(asio::socket_base::max_listen_connections);
    state_->accept();
    state_->tick();
}

// Closing and cancelling do not stop handlers that are already due, so stopped is set for them to
// check before they start another accept or wait. drop() only closes sockets; the entries are
// erased later by each session's on_read(), so the map does not change under this loop.
Server::~Server() {
    state_->stopped = true;
    error_code ec;
    state_->acceptor.close(ec);
    state_->ticker.cancel();
    for (auto& [id, weak] : state_->sockets)
        if (auto s = weak.lock()) s->drop();
}

tcp::endpoint Server::endpoint() const { return state_->acceptor.local_endpoint(); }

}  // namespace relay
