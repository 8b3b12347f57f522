#include "relay/server.h"

#include <unistd.h>

#include <algorithm>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cerrno>
#include <chrono>
#include <deque>
#include <iostream>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "relay/metrics.h"
#include "relay/request_route.h"
#include "relay/room_log.h"
#include "relay/room_names.h"
#include "relay/shed.h"
#include "relay/site_headers.h"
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

IpAddress ip_of(const asio::ip::address& a) {
    IpAddress out;
    if (a.is_v4()) {
        const auto b = a.to_v4().to_bytes();
        std::copy(b.begin(), b.end(), out.bytes.begin());
        return out;
    }
    const auto b = a.to_v6().to_bytes();
    std::copy(b.begin(), b.end(), out.bytes.begin());
    out.v6 = true;
    // The same client whichever way the socket was opened.
    return parse_ip(to_text(out)).value_or(out);
}

// Asio hands on accept's errno as it is.
bool out_of_descriptors(const error_code& ec) { return ec && (ec.value() == EMFILE || ec.value() == ENFILE); }

// Connections on the metrics address at once: it is for one operator's scraper, and must stay
// reachable while the main address is under attack.
constexpr std::size_t metrics_connections = 16;

}  // namespace

class WsSession;
class HttpSession;

struct Server::State : std::enable_shared_from_this<Server::State> {
    State(asio::io_context& io, const Options& o, std::optional<Site> s)
        : io(io),
          options(o),
          site(std::move(s)),
          bounds(o.bounds),
          rooms(o.limits, [shard = o.shard] { return random_room_name(shard); }),
          acceptor(io),
          metrics_acceptor(io),
          ticker(io) {
        route_options.trusted_proxies = o.trusted_proxies;
        route_options.forwarded_header = o.forwarded_header;
        route_options.allowed_origins = o.allowed_origins;
        rooms.on_end([this](const RoomEnded& r) { std::cerr << room_line(r, options.log_names) << std::endl; });
    }

    asio::io_context& io;
    Options options;
    std::optional<Site> site;
    ConnectionBounds bounds;
    RouteOptions route_options;
    Rooms rooms;
    tcp::acceptor acceptor;
    tcp::acceptor metrics_acceptor;
    asio::steady_timer ticker;
    bool stopped = false;
    bool accept_paused = false;
    bool metrics_paused = false;

    std::unordered_map<Connection, std::weak_ptr<WsSession>> sockets;
    Connection next_id = 1;
    std::size_t loose = 0;  // connections not in a room
    PrefixCounts loose_per;
    std::size_t metrics_open = 0;
    Metrics metrics;

    // The connections on the main address that have not yet sent a whole request head: the
    // ones closed to make room when there is none for a new connection.
    struct Awaiting {
        Millis since = 0;
        bool spoke = false;
        std::weak_ptr<HttpSession> session;
    };
    std::unordered_map<std::uint64_t, Awaiting> awaiting_heads;
    std::uint64_t next_http = 1;
    // Closes the connection connection_to_shed picks, counted as refused for `why`; false if
    // there is none to close.
    bool shed(std::string_view why);

    // Actions carried out in order; one that leads to more (a send that finds its reader too
    // slow) adds them at the end instead of running inside another.
    std::deque<std::pair<Action, std::shared_ptr<const std::string>>> todo;
    bool carrying_out = false;
    void carry_out(std::vector<Action> actions, const std::shared_ptr<const std::string>& payload = nullptr);

    void accept();
    void accept_metrics();
    void tick();
    // A connection has closed, and its descriptor with it: an accept paused for want of
    // descriptors goes on.
    void connection_closed() {
        if (!accept_paused || stopped) return;
        accept_paused = false;
        accept();
    }
    void refused(std::string_view why) { ++metrics.refused[std::string(why)]; }

    std::string metrics_now() {
        metrics.rooms_waiting = rooms.waiting();
        metrics.rooms_paired = rooms.rooms() - rooms.waiting();
        metrics.waiting_for_anyone = rooms.waiting_for_anyone();
        metrics.connections_loose = loose;
        metrics.connections_in_rooms = rooms.connections();
        return metrics_text(metrics);
    }
};

namespace {

// Counts a connection as loose, in all and under its client's prefixes, from its accept until it
// has a seat in a room, and again from its end until it is gone.
class Loose {
public:
    Loose() = default;
    Loose(Server::State& s, std::vector<PrefixKey> keys) : s_(&s), keys_(std::move(keys)) {
        ++s_->loose;
        s_->loose_per.add(keys_);
    }
    Loose(Loose&& o) noexcept : s_(std::exchange(o.s_, nullptr)), keys_(std::move(o.keys_)) {}
    Loose& operator=(Loose&& o) noexcept {
        if (this != &o) {
            release();
            s_ = std::exchange(o.s_, nullptr);
            keys_ = std::move(o.keys_);
        }
        return *this;
    }
    ~Loose() { release(); }
    void release() {
        if (!s_) return;
        --s_->loose;
        s_->loose_per.remove(keys_);
        s_ = nullptr;
    }
    bool held() const { return s_ != nullptr; }
    const std::vector<PrefixKey>& keys() const { return keys_; }
    // Counted under other keys from now on (a proxy's connection, now that its client is known).
    void rekey(std::vector<PrefixKey> keys) {
        s_->loose_per.remove(keys_);
        keys_ = std::move(keys);
        s_->loose_per.add(keys_);
    }

private:
    Server::State* s_ = nullptr;
    std::vector<PrefixKey> keys_;
};

}  // namespace

class WsSession : public std::enable_shared_from_this<WsSession> {
public:
    WsSession(beast::tcp_stream&& stream, std::shared_ptr<Server::State> s, std::vector<PrefixKey> keys, Loose loose)
        : ws_(std::move(stream)),
          s_(std::move(s)),
          id_(s_->next_id++),
          keys_(std::move(keys)),
          loose_(std::move(loose)),
          closing_(s_->io) {}
    ~WsSession() { s_->connection_closed(); }

    void accept(http::request<http::empty_body> req) {
        target_ = std::string(req.target());
        websocket::stream_base::timeout t;
        t.handshake_timeout = std::chrono::milliseconds(s_->bounds.handshake);
        t.idle_timeout = std::chrono::milliseconds(s_->bounds.silence);
        t.keep_alive_pings = true;
        ws_.set_option(t);
        // The size is checked as a message grows, so that one too large is answered with its
        // own reason; Beast's limit would end it with a code of its own.
        ws_.read_message_max(0);
        ws_.auto_fragment(false);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(http::field::server, "zorvane-relay"); }));
        beast::get_lowest_layer(ws_).expires_never();
        ws_.async_accept(req, [self = shared_from_this()](error_code ec) { self->on_accept(ec); });
    }

    void send(const std::shared_ptr<const std::string>& data, bool text) {
        if (ending_) return;
        if (queued_ + data->size() > s_->bounds.send_queue_bytes) {
            s_->carry_out(s_->rooms.too_slow(id_, now_ms()));
            return;
        }
        queue_.push_back({data, text});
        queued_ += data->size();
        s_->metrics.send_queue_high_water = std::max(s_->metrics.send_queue_high_water, queued_);
        if (!writing_) write_next();
    }

    void end(Ending e) {
        if (ending_) return;
        ending_ = e;
        ++s_->metrics.closes[static_cast<std::uint16_t>(e)];
        // Until it is gone it is a loose connection again, and it is gone by the closing bound
        // whatever is still on its way: a reader that never reads cannot keep it.
        if (!loose_.held()) loose_ = Loose(*s_, keys_);
        closing_.expires_after(std::chrono::milliseconds(s_->bounds.closing));
        closing_.async_wait([weak = weak_from_this()](error_code ec) {
            if (ec) return;
            if (auto self = weak.lock()) self->drop();
        });
        // The one left behind still gets what the other sent before leaving: its last rounds
        // and its word on why it stopped come before the close. To any other client being
        // closed what waits is of no use; only the message on its way stays.
        while (e != Ending::other_left && queue_.size() > (writing_ ? 1u : 0u)) {
            queued_ -= queue_.back().first->size();
            queue_.pop_back();
        }
        if (!writing_) close();
    }

    // Gives up at once (the relay stops, or a closing outlived its bound).
    void drop() {
        error_code ec;
        closing_.cancel();
        beast::get_lowest_layer(ws_).socket().close(ec);
    }

private:
    void on_accept(error_code ec) {
        if (ec) return;
        s_->sockets[id_] = weak_from_this();
        s_->carry_out(s_->rooms.opened(id_, keys_, read_target(target_), now_ms()));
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
            closing_.cancel();
            s_->sockets.erase(id_);
            s_->carry_out(s_->rooms.gone(id_, now_ms()));
            return;
        }
        const std::size_t size = in_.size();
        if (ending_) {
            // Closing: what still comes is read only to reach the other side's close.
            in_.consume(size);
        } else if (size > s_->rooms.limits().max_message) {
            in_.consume(size);
            s_->carry_out(s_->rooms.message(id_, ws_.got_text(), size, now_ms()));
        } else if (ws_.is_message_done()) {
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
        ws_.text(queue_.front().second);
        ws_.async_write(asio::buffer(*queue_.front().first),
                        [self = shared_from_this()](error_code ec, std::size_t) { self->on_write(ec); });
    }

    void on_write(error_code ec) {
        writing_ = false;
        queued_ -= queue_.front().first->size();
        queue_.pop_front();
        if (ec) {
            drop();
            return;
        }
        write_next();
    }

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
    std::vector<PrefixKey> keys_;
    Loose loose_;
    asio::steady_timer closing_;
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
    HttpSession(tcp::socket&& socket, std::shared_ptr<Server::State> s, IpAddress peer, Loose loose,
                bool metrics_listener)
        : stream_(std::move(socket)), s_(std::move(s)), id_(s_->next_http++), peer_(peer), loose_(std::move(loose)),
          metrics_listener_(metrics_listener) {}
    ~HttpSession() {
        if (metrics_listener_) --s_->metrics_open;
        s_->awaiting_heads.erase(id_);
        s_->connection_closed();
    }

    // Closed to make room for a newer connection: its descriptor and its loose place are free
    // at once, before its handlers have run.
    void shed() {
        shed_ = true;
        s_->awaiting_heads.erase(id_);
        loose_.release();
        error_code ec;
        stream_.socket().close(ec);
    }

    // Waits for the request's first byte, briefly: a connection that says nothing is closed
    // well before the whole head's deadline.
    void read() {
        if (shed_) return close();
        // The operator's scraper has an address and a bound of its own and is never shed.
        if (!metrics_listener_) s_->awaiting_heads[id_] = {now_ms(), buffer_.size() > 0, weak_from_this()};
        if (buffer_.size() > 0) return read_head();
        stream_.expires_after(std::chrono::milliseconds(s_->bounds.first_byte));
        stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](error_code ec, std::size_t n) {
            if (ec || self->shed_) return self->close();
            self->buffer_.commit(n);
            if (const auto it = self->s_->awaiting_heads.find(self->id_); it != self->s_->awaiting_heads.end())
                it->second.spoke = true;
            self->read_head();
        });
    }

private:
    void read_head() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(s_->bounds.request_head_bytes));
        parser_->body_limit(0);
        stream_.expires_after(std::chrono::milliseconds(s_->bounds.request));
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](error_code ec, std::size_t) { self->on_read(ec); });
    }

    void on_read(error_code ec) {
        if (ec == http::error::header_limit) {
            s_->refused(refusal::head_too_large);
            http::request<http::empty_body> none(http::verb::get, "/", 11);
            none.keep_alive(false);
            return answer(none, http::status::request_header_fields_too_large, "request head too large\n");
        }
        // A head that came whole as it was shed is not served: its socket is closed.
        if (ec || shed_) return close();
        // Asked for something: from here on it is not closed to make room.
        s_->awaiting_heads.erase(id_);
        http::request<http::empty_body> req = parser_->release();

        RequestHead head;
        head.method = req.method_string();
        head.target = req.target();
        head.upgrade = websocket::is_upgrade(req);
        if (const auto origin = req.find(http::field::origin); origin != req.end()) head.origin = origin->value();
        head.host = req[http::field::host];
        const char* header =
            s_->options.forwarded_header == ForwardedHeader::forwarded ? "Forwarded" : "X-Forwarded-For";
        for (auto [it, end] = req.equal_range(header); it != end; ++it) head.forwarded.push_back(it->value());
        head.peer = peer_;
        RouteOptions options = s_->route_options;
        options.metrics_listener = metrics_listener_;
        const Route route = relay::route(head, options);

        std::vector<PrefixKey> keys = prefix_keys(route.client);
        if (route.proxied && !metrics_listener_) {
            // Through a proxy the client is known only now: from here on it is its client's
            // connection, within its client's bound.
            loose_.rekey({});
            if (s_->loose_per.full(keys, s_->bounds.loose_per)) {
                s_->refused(refusal::address_full);
                req.keep_alive(false);
                return answer(req, http::status::service_unavailable, "too many connections from your address\n");
            }
            loose_.rekey(keys);
        }

        using K = Route::Kind;
        switch (route.kind) {
        case K::no_such_path: return answer(req, http::status::not_found, "no such path\n");
        case K::method_not_allowed: return answer(req, http::status::method_not_allowed, "only GET and HEAD\n");
        case K::other_origin:
            s_->refused(refusal::origin);
            return answer(req, http::status::forbidden, "pages of other sites may not open rooms here\n");
        case K::healthz: return answer(req, http::status::ok, "ok", "no-store");
        case K::waiting_count:
            return answer(req, http::status::ok, std::to_string(s_->rooms.waiting_for_anyone()) + "\n", "no-store");
        case K::metrics:
            return answer(req, http::status::ok, s_->metrics_now(), "no-store", "text/plain; version=0.0.4; charset=utf-8");
        case K::upgrade:
            std::make_shared<WsSession>(std::move(stream_), s_, std::move(keys), std::move(loose_))->accept(std::move(req));
            return;
        case K::site: break;
        }
        if (!s_->site) {
            if (site_relative(req.target()) == "index.html")
                return answer(req, http::status::ok, no_site_page, "no-cache", "text/html; charset=utf-8");
            return answer(req, http::status::not_found, "not found\n");
        }
        std::optional<Site::File> file = s_->site->open(req.target());
        if (!file) return answer(req, http::status::not_found, "not found\n");
        if (req.method() == http::verb::head) {
            ::close(file->fd);
            auto res = std::make_shared<http::response<http::empty_body>>(http::status::ok, req.version());
            headers(*res, req, file->type, "no-cache");
            res->content_length(file->size);
            return write(res);
        }
        auto res = std::make_shared<http::response<http::file_body>>(http::status::ok, req.version());
        headers(*res, req, file->type, "no-cache");
        beast::file f;
        f.native_handle(file->fd);
        error_code body_ec;
        res->body().reset(std::move(f), body_ec);
        if (body_ec) return answer(req, http::status::not_found, "not found\n");
        res->prepare_payload();
        write(res);
    }

    template <class Response>
    void headers(Response& res, const http::request<http::empty_body>& req, std::string_view type,
                 std::string_view cache) {
        res.set(http::field::server, "zorvane-relay");
        res.set(http::field::content_type, type);
        res.set("X-Content-Type-Options", "nosniff");
        res.set(http::field::cache_control, cache);
        res.set("Content-Security-Policy", content_security_policy);
        res.set("Referrer-Policy", referrer_policy);
        res.keep_alive(req.keep_alive());
    }

    void answer(const http::request<http::empty_body>& req, http::status status, std::string_view text,
                std::string_view cache = "no-cache", std::string_view type = "text/plain; charset=utf-8") {
        auto res = std::make_shared<http::response<http::string_body>>(status, req.version());
        headers(*res, req, type, cache);
        if (status == http::status::method_not_allowed) res->set(http::field::allow, "GET, HEAD");
        if (req.method() != http::verb::head) res->body() = std::string(text);
        res->prepare_payload();
        if (req.method() == http::verb::head) res->content_length(text.size());
        write(res);
    }

    template <class Response>
    void write(const std::shared_ptr<Response>& res) {
        stream_.expires_after(std::chrono::milliseconds(s_->bounds.response));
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
    std::uint64_t id_;
    IpAddress peer_;
    Loose loose_;
    bool metrics_listener_;
    bool shed_ = false;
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
        if (action.kind == Action::Kind::text && (action.text.rfind("room ", 0) == 0 || action.text == "waiting"))
            ++metrics.rooms_made;
        const auto it = sockets.find(action.to);
        if (it == sockets.end()) continue;
        const std::shared_ptr<WsSession> to = it->second.lock();
        if (!to) continue;
        switch (action.kind) {
        case Action::Kind::text: to->send(std::make_shared<const std::string>(std::move(action.text)), true); break;
        case Action::Kind::forward:
            if (data) {
                metrics.bytes_passed += data->size();
                to->send(data, false);
            }
            break;
        case Action::Kind::end: to->end(action.ending); break;
        }
    }
    carrying_out = false;
}

bool Server::State::shed(std::string_view why) {
    std::vector<AwaitingHead> awaiting;
    awaiting.reserve(awaiting_heads.size());
    for (const auto& [id, a] : awaiting_heads) awaiting.push_back({id, a.since, a.spoke});
    while (const std::optional<std::uint64_t> id = connection_to_shed(awaiting)) {
        const auto it = awaiting_heads.find(*id);
        if (it == awaiting_heads.end()) break;
        const std::shared_ptr<HttpSession> session = it->second.session.lock();
        if (session) {
            session->shed();
            refused(why);
            return true;
        }
        awaiting_heads.erase(it);
        std::erase_if(awaiting, [&](const AwaitingHead& a) { return a.id == *id; });
    }
    return false;
}

void Server::State::accept() {
    acceptor.async_accept([this, self = shared_from_this()](error_code ec, tcp::socket socket) {
        if (stopped) return;
        if (out_of_descriptors(ec)) {
            // A connection that has asked for nothing yet gives its descriptor to the one
            // waiting behind it: silent connections cannot keep an honest pair out for as long
            // as their first byte's bound.
            if (shed(refusal::no_descriptors)) return accept();
            // With none to close the next accept fails at once, again and again: wait for a
            // connection to close (or the next tick) instead of spinning.
            refused(refusal::no_descriptors);
            accept_paused = true;
            return;
        }
        if (!ec) {
            error_code peer_ec;
            const tcp::endpoint peer = socket.remote_endpoint(peer_ec);
            error_code ignored;
            if (peer_ec) {
                socket.close(ignored);
            } else {
                const IpAddress address = ip_of(peer.address());
                const bool proxy = std::any_of(options.trusted_proxies.begin(), options.trusted_proxies.end(),
                                               [&](const Prefix& p) { return p.contains(address); });
                // A trusted proxy's connections are counted under their clients once the head says
                // who they are; until then only in the pool.
                std::vector<PrefixKey> keys = proxy ? std::vector<PrefixKey>{} : prefix_keys(address);
                if (loose_per.full(keys, bounds.loose_per)) {
                    refused(refusal::address_full);
                    socket.close(ignored);
                } else if (loose >= bounds.loose_connections && !shed(refusal::pool_full)) {
                    // Full of connections that have all asked for something.
                    refused(refusal::pool_full);
                    socket.close(ignored);
                } else {
                    socket.set_option(tcp::no_delay(true), ignored);
                    std::make_shared<HttpSession>(std::move(socket), shared_from_this(), address,
                                                  Loose(*this, std::move(keys)), false)
                        ->read();
                }
            }
        }
        accept();
    });
}

void Server::State::accept_metrics() {
    metrics_acceptor.async_accept([this, self = shared_from_this()](error_code ec, tcp::socket socket) {
        if (stopped) return;
        if (out_of_descriptors(ec)) {
            // Tried again at the next tick.
            metrics_paused = true;
            return;
        }
        if (!ec) {
            error_code peer_ec;
            const tcp::endpoint peer = socket.remote_endpoint(peer_ec);
            error_code ignored;
            if (peer_ec || metrics_open >= metrics_connections) {
                socket.close(ignored);
            } else {
                ++metrics_open;
                std::make_shared<HttpSession>(std::move(socket), shared_from_this(), ip_of(peer.address()), Loose(),
                                              true)
                    ->read();
            }
        }
        accept_metrics();
    });
}

void Server::State::tick() {
    ticker.expires_after(std::chrono::seconds(1));
    ticker.async_wait([this, self = shared_from_this()](error_code ec) {
        if (ec || stopped) return;
        carry_out(rooms.tick(now_ms()));
        // Descriptors may have come back without a connection of the relay's closing.
        connection_closed();
        if (metrics_paused) {
            metrics_paused = false;
            accept_metrics();
        }
        tick();
    });
}

Server::Server(asio::io_context& io, const Options& options, std::optional<Site> site)
    : state_(std::make_shared<State>(io, options, std::move(site))) {
    const auto listen = [](tcp::acceptor& acceptor, const tcp::endpoint& at) {
        acceptor.open(at.protocol());
        acceptor.set_option(asio::socket_base::reuse_address(true));
        acceptor.bind(at);
        acceptor.listen(asio::socket_base::max_listen_connections);
    };
    listen(state_->acceptor, tcp::endpoint(asio::ip::make_address(options.bind), options.port));
    if (options.metrics_address) {
        listen(state_->metrics_acceptor,
               tcp::endpoint(asio::ip::make_address(*options.metrics_address), options.metrics_port));
        state_->accept_metrics();
    }
    state_->accept();
    state_->tick();
}

Server::~Server() {
    state_->stopped = true;
    error_code ec;
    state_->acceptor.close(ec);
    state_->metrics_acceptor.close(ec);
    state_->ticker.cancel();
    for (auto& [id, weak] : state_->sockets)
        if (auto s = weak.lock()) s->drop();
}

tcp::endpoint Server::endpoint() const { return state_->acceptor.local_endpoint(); }

std::optional<tcp::endpoint> Server::metrics_endpoint() const {
    if (!state_->metrics_acceptor.is_open()) return std::nullopt;
    return state_->metrics_acceptor.local_endpoint();
}

}  // namespace relay
