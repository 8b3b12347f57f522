#include "relay/server.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <deque>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "relay/metrics.h"
#include "relay/room_quota.h"
#include "relay/room_threads.h"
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

// A room's socket names its thread's own executor type: behind the general one (any_io_executor)
// every step of every read and write copies and destroys a type-erased executor.
using RoomSocket = asio::basic_stream_socket<tcp, asio::io_context::executor_type>;
using RoomStream = websocket::stream<beast::basic_stream<tcp, asio::io_context::executor_type>>;

// The same descriptor as a room's socket on `io`; closed if it cannot be moved (the handshake
// then fails, and the connection is gone as any other that fails).
RoomSocket room_socket(tcp::socket&& from, asio::io_context& io) {
    RoomSocket to(io.get_executor());
    error_code ec;
    const tcp::endpoint local = from.local_endpoint(ec);
    if (ec) return to;
    const int fd = from.release(ec);
    if (ec || fd < 0) return to;
    to.assign(local.protocol(), fd, ec);
    if (ec) ::close(fd);
    return to;
}

// Asio hands on accept's errno as it is.
bool out_of_descriptors(const error_code& ec) { return ec && (ec.value() == EMFILE || ec.value() == ENFILE); }

// The most that goes out as one binary message: the size the clients send at most.
constexpr std::size_t coalesce_bytes = 64 * 1024;
// What a connection keeps of the space it gathered messages in, between writes.
constexpr std::size_t gather_kept_bytes = 4096;

// What a spectator has queued before more of its room's kept match is read for it.
constexpr std::size_t watch_queue_bytes = 256 * 1024;

// Connections on the metrics address at once: it is for one operator's scraper, and must stay
// reachable while the main address is under attack.
constexpr std::size_t metrics_connections = 16;

}  // namespace

class WsSession;
class HttpSession;

// One thread's share: its io_context, its rooms and their connections. Everything here is touched
// from its own thread only; what the threads share is in State, under its mutex or atomic.
struct Worker {
    Worker(Server::State& s, asio::io_context& io, std::size_t index);

    Server::State& s;
    asio::io_context& io;
    std::size_t index;
    Rooms rooms;
    // Gone before the io_context it is on, when the server ends (the state may outlive it).
    std::optional<asio::steady_timer> ticker;
    // Every connection's silence, looked at a few times a second.
    std::optional<asio::steady_timer> watcher;
    void watch();
    std::unordered_map<Connection, std::weak_ptr<WsSession>> sockets;
    Connection next_id = 1;

    // Actions carried out in order; one that leads to more (a send that finds its reader too
    // slow) adds them at the end instead of running inside another. A forward's payload is the
    // message's bytes, in the reader's buffer while the actions it led to are carried out; one
    // that has to wait behind others is copied.
    struct Todo {
        Action action;
        std::string payload;
        bool has_payload = false;
    };
    std::deque<Todo> todo;
    bool carrying_out = false;
    void carry_out(std::vector<Action> actions) { carry_out_from(actions, {}, false); }
    void carry_out_from(std::vector<Action>& actions, std::string_view payload, bool has_payload = true);
    void carry_out_one(Action& action, std::string_view payload, bool has_payload);
    // What a message leads to, its space kept from one message to the next.
    std::vector<Action> actions;

    // What /metrics says of these rooms, as of this thread's latest event.
    std::atomic<std::size_t> rooms_open{0}, rooms_waiting{0}, in_rooms{0}, for_anyone{0}, watching{0};
    void note_rooms();
    void tick();

    // Writes wait until the handlers ready at once have run: the messages one reader's rounds
    // bring for the same client in one read go out in one write, and a relay behind on its
    // clients catches up with fewer system calls instead of more.
    std::vector<std::shared_ptr<WsSession>> to_flush, flushing;
    void flush();
    // Runs this thread's io_context until it stops, flushing after each batch of handlers.
    void run();
};

struct Server::State : std::enable_shared_from_this<Server::State> {
    State(asio::io_context& io, const Options& o, std::optional<Site> s)
        : io(io),
          options(o),
          site(std::move(s)),
          bounds(o.bounds),
          quota(std::make_shared<RoomQuota>(o.limits.max_rooms, o.limits.rooms_per, o.limits.max_watchers_in_all)),
          acceptor(io),
          metrics_acceptor(io) {
        route_options.trusted_proxies = o.trusted_proxies;
        route_options.forwarded_header = o.forwarded_header;
        route_options.allowed_origins = o.allowed_origins;
    }

    // The main thread's: the listeners, and worker 0.
    asio::io_context& io;
    const Options options;
    const std::optional<Site> site;
    const ConnectionBounds bounds;
    RouteOptions route_options;
    std::shared_ptr<RoomQuota> quota;
    std::vector<std::unique_ptr<Worker>> workers;
    std::atomic<std::size_t> next_worker{0};
    tcp::acceptor acceptor;
    tcp::acceptor metrics_acceptor;
    std::atomic<bool> stopped{false};
    std::atomic<bool> accept_paused{false};
    bool metrics_paused = false;  // the main thread's

    // What the threads share and count in common, under `m`: the loose connections in all and
    // per prefix, the connections that may be shed, the counts of /metrics that change rarely,
    // the log's lines.
    std::mutex m;
    std::size_t loose = 0;  // connections not in a room
    PrefixCounts loose_per;
    std::size_t metrics_open = 0;
    Metrics metrics;
    // The counts that change with every message, kept apart so that passing one takes no lock.
    std::atomic<std::uint64_t> bytes_passed{0}, rooms_made{0};
    std::atomic<std::size_t> send_queue_high_water{0};

    // The connections on the main address that have not yet sent a whole request head: the
    // ones closed to make room when there is none for a new connection. Whichever takes an
    // entry out first under the lock, its own thread (its head came) or the shedding, owns what
    // follows.
    struct Awaiting {
        Millis since = 0;
        bool spoke = false;
        std::weak_ptr<HttpSession> session;
        Worker* worker = nullptr;
    };
    std::unordered_map<std::uint64_t, Awaiting> awaiting_heads;
    std::atomic<std::uint64_t> next_http{1};
    // Closes the connection connection_to_shed picks, counted as refused for `why`, then runs
    // `then` on the main thread once its descriptor is free; false if there is none to close.
    bool shed(std::string_view why, std::function<void()> then = nullptr);

    void accept();
    // A connection just accepted: counted within the loose bounds (or turned away), then handed
    // to the next thread.
    void take(tcp::socket socket);
    void accept_metrics();
    void tick();
    asio::steady_timer ticker{io};
    // A connection has closed, and its descriptor with it: an accept paused for want of
    // descriptors goes on.
    void connection_closed() {
        if (stopped || !accept_paused.exchange(false)) return;
        asio::post(io, [self = shared_from_this()] {
            if (!self->stopped) self->accept();
        });
    }
    void refused(std::string_view why) {
        const std::lock_guard lock(m);
        ++metrics.refused[std::string(why)];
    }
    void closed_with(Ending e) {
        const std::lock_guard lock(m);
        ++metrics.closes[static_cast<std::uint16_t>(e)];
    }
    void queue_high_water(std::size_t queued) {
        std::size_t seen = send_queue_high_water.load(std::memory_order_relaxed);
        while (queued > seen && !send_queue_high_water.compare_exchange_weak(seen, queued, std::memory_order_relaxed)) {
        }
    }
    Worker& next() { return *workers[next_worker.fetch_add(1, std::memory_order_relaxed) % workers.size()]; }
    // The thread for a new room: the one with the fewest rooms, as of their latest events. The
    // connections' own turns do not spread rooms: a maker and its joiner come in turn, and with
    // an even count of threads every maker would land on every other one.
    Worker& least_rooms() {
        const std::size_t n = workers.size();
        const std::size_t from = next_room.fetch_add(1, std::memory_order_relaxed);
        Worker* best = workers[from % n].get();
        for (std::size_t i = 1; i < n; ++i) {
            Worker* w = workers[(from + i) % n].get();
            if (w->rooms_open.load(std::memory_order_relaxed) < best->rooms_open.load(std::memory_order_relaxed))
                best = w;
        }
        return *best;
    }
    std::atomic<std::size_t> next_room{0};

    // Strangers wait on one thread at a time, so that the first two who ask are paired whichever
    // threads they came in on: while one waits there, or one is on its way there, every newcomer
    // goes to that thread; with none, the newcomer waits on the one with the fewest rooms.
    // Under `m`.
    std::optional<std::size_t> anyone_at;
    std::size_t anyone_on_way = 0;
    // The thread a newcomer asking for anyone goes to; it is on its way until stranger_arrived.
    Worker& worker_for_anyone() {
        Worker& fewest = least_rooms();
        const std::lock_guard lock(m);
        if (!anyone_at) anyone_at = fewest.index;
        ++anyone_on_way;
        return *workers[*anyone_at];
    }
    // On `w`'s thread: the newcomer has been heard by its rooms (or is lost on the way).
    void stranger_arrived(Worker& w) {
        const std::lock_guard lock(m);
        --anyone_on_way;
        settle_anyone_locked(w);
    }
    // On `w`'s thread, once nobody waits for a stranger there.
    void anyone_settled(Worker& w) {
        const std::lock_guard lock(m);
        settle_anyone_locked(w);
    }
    void settle_anyone_locked(Worker& w) {
        if (anyone_at == w.index && anyone_on_way == 0 && w.rooms.waiting_for_anyone() == 0) anyone_at.reset();
    }
    std::size_t waiting_for_anyone() const {
        std::size_t n = 0;
        for (const auto& w : workers) n += w->for_anyone.load(std::memory_order_relaxed);
        return n;
    }

    std::string metrics_now() {
        Metrics now;
        {
            const std::lock_guard lock(m);
            now = metrics;
            now.connections_loose = loose;
        }
        for (const auto& w : workers) {
            const std::size_t open = w->rooms_open.load(std::memory_order_relaxed);
            const std::size_t waiting = w->rooms_waiting.load(std::memory_order_relaxed);
            now.rooms_waiting += waiting;
            now.rooms_paired += open - std::min(open, waiting);
            now.connections_in_rooms += w->in_rooms.load(std::memory_order_relaxed);
            now.watchers += w->watching.load(std::memory_order_relaxed);
        }
        now.kept_bytes = quota->kept_bytes.load(std::memory_order_relaxed);
        now.waiting_for_anyone = waiting_for_anyone();
        now.bytes_passed = bytes_passed.load(std::memory_order_relaxed);
        now.rooms_made = rooms_made.load(std::memory_order_relaxed);
        now.send_queue_high_water = send_queue_high_water.load(std::memory_order_relaxed);
        return metrics_text(now);
    }
};

Worker::Worker(Server::State& state, asio::io_context& context, std::size_t i)
    : s(state),
      io(context),
      index(i),
      rooms(state.options.limits,
            [shard = state.options.shard, i, n = std::max<std::size_t>(state.options.threads, 1)] {
                return room_name_for_thread(shard, i, n);
            },
            state.quota),
      ticker(std::in_place, context),
      watcher(std::in_place, context) {
    rooms.on_end([this](const RoomEnded& r) {
        const std::string line = room_line(r, s.options.log_names);
        const std::lock_guard lock(s.m);
        std::cerr << line << std::endl;
    });
}

void Worker::note_rooms() {
    rooms_open.store(rooms.rooms(), std::memory_order_relaxed);
    rooms_waiting.store(rooms.waiting(), std::memory_order_relaxed);
    in_rooms.store(rooms.connections(), std::memory_order_relaxed);
    watching.store(rooms.watchers(), std::memory_order_relaxed);
    const std::size_t strangers = rooms.waiting_for_anyone();
    if (for_anyone.exchange(strangers, std::memory_order_relaxed) > 0 && strangers == 0) s.anyone_settled(*this);
}

namespace {

// Counts a connection as loose, in all and under its client's prefixes, from its accept until it
// has a seat in a room, and again from its end until it is gone.
class Loose {
public:
    Loose() = default;
    // Counted at once; the caller holds the state's lock when `locked`.
    Loose(Server::State& s, std::vector<PrefixKey> keys, bool locked = false)
        : s_(s.shared_from_this()), keys_(std::move(keys)) {
        std::unique_lock lock(s_->m, std::defer_lock);
        if (!locked) lock.lock();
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
        const std::shared_ptr<Server::State> keep = s_;  // its mutex outlives the lock
        const std::lock_guard lock(keep->m);
        release_locked();
    }
    // The same, for the caller holding the state's lock.
    void release_locked() {
        if (!s_) return;
        --s_->loose;
        s_->loose_per.remove(keys_);
        s_.reset();
    }
    bool held() const { return s_ != nullptr; }
    const std::vector<PrefixKey>& keys() const { return keys_; }
    // Counted under other keys from now on (a proxy's connection, now that its client is known),
    // if they are within `bounds`; false, and counted as before, if not.
    bool rekey(std::vector<PrefixKey> keys, const PrefixBounds& bounds) {
        if (!s_) return true;
        const std::lock_guard lock(s_->m);
        s_->loose_per.remove(keys_);
        if (s_->loose_per.full(keys, bounds)) {
            keys_.clear();
            return false;
        }
        keys_ = std::move(keys);
        s_->loose_per.add(keys_);
        return true;
    }

private:
    // Shared: a place on its way to another thread keeps what it is counted in.
    std::shared_ptr<Server::State> s_;
    std::vector<PrefixKey> keys_;
};

}  // namespace

// A connection in a room, after Beast's handshake: its frames read and written here, straight
// on its socket. Each read takes whatever has come (many frames at once when a client is ahead
// of the relay), its messages handed to the rooms from the read's own bytes, and what a
// connection is sent is framed at once into one buffer that goes out in one write; nothing is
// allocated for a message. What a client may send, and how each fault is answered, is as
// Beast's server stream has it (RFC 6455): unmasked, reserved or fragmented control frames and
// the like are answered with a close of 1002, text that is no UTF-8 with 1007, a close with an
// echo of its code; pings with pongs.
class WsSession : public std::enable_shared_from_this<WsSession> {
public:
    WsSession(RoomSocket&& socket, Worker& w, std::vector<PrefixKey> keys, Loose loose)
        : handshake_(std::in_place, std::move(socket)),
          socket_(w.io.get_executor()),
          s_(w.s.shared_from_this()),
          w_(w),
          id_(w.next_id++),
          keys_(std::move(keys)),
          loose_(std::move(loose)),
          closing_(w.io) {}
    ~WsSession() { s_->connection_closed(); }

    // `early` is what the client sent after its request head, before the handshake's answer.
    // The rooms hear of it before the answer goes: a client that has its answer has its place
    // (or its refusal), so one who comes after it, on whichever thread, comes after it in the
    // rooms too. What they have for it waits for the handshake.
    void accept(http::request<http::empty_body> req, const std::string& early) {
        w_.sockets[id_] = weak_from_this();
        const Ask ask = read_target(req.target());
        w_.carry_out(w_.rooms.opened(id_, keys_, ask, now_ms()));
        if (ask.kind == Ask::Kind::anyone) s_->stranger_arrived(w_);
        // A seat makes it one of the rooms' connections, bounded by the rooms.
        if (!ending_) loose_.release();
        websocket::stream_base::timeout t;
        t.handshake_timeout = std::chrono::milliseconds(s_->bounds.handshake);
        t.idle_timeout = websocket::stream_base::none();
        t.keep_alive_pings = false;
        handshake_->set_option(t);
        handshake_->set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(http::field::server, "zorvane-relay"); }));
        beast::get_lowest_layer(*handshake_).expires_never();
        // The bytes after the head are the client's first frames: read once the answer is out.
        early_ = early;
        handshake_->async_accept(req, [self = shared_from_this()](error_code ec) { self->on_accept(ec); });
    }

    void send(std::string_view data, bool text) {
        if (ending_ || close_sent_) return;
        if (queued_ + data.size() > s_->bounds.send_queue_bytes) {
            w_.carry_out(w_.rooms.too_slow(id_, now_ms()));
            return;
        }
        put_message(data, text);
        queued_ += data.size();
        pending_payload_ += data.size();
        s_->queue_high_water(queued_);
        due();
    }

    // The room has more for this spectator (rooms.h's feed): the first time, its kept match.
    void feed() {
        if (ending_) return;
        if (!kept_) {
            kept_ = w_.rooms.kept_for(id_);
            if (!kept_) return;
            joined_at_ = kept_->size();
        }
        pull();
    }

    void end(Ending e) {
        if (ending_) return;
        ending_ = e;
        s_->closed_with(e);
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
        // closed what waits is of no use; only what is on its way stays.
        // A spectator of a room that ended is given the rest of the match first, as the
        // one left behind is.
        if (e != Ending::match_over) kept_.reset();
        if (e != Ending::other_left && e != Ending::match_over) drop_pending();
        // What is queued goes first, then the close (write_next closes once the queue is empty).
        if (accepted_ && !writing_) write_next();
    }

    // Gives up at once (the relay stops, or a closing outlived its bound).
    void drop() {
        error_code ec;
        closing_.cancel();
        if (handshake_) beast::get_lowest_layer(*handshake_).socket().close(ec);
        socket_.close(ec);
    }

private:
    void on_accept(error_code ec) {
        if (ec) return gone();
        socket_ = beast::get_lowest_layer(*handshake_).release_socket();
        handshake_.reset();
        error_code ignored;
        socket_.non_blocking(true, ignored);
        accepted_ = true;
        heard();
        write_next();
        if (!early_.empty()) {
            std::string early;
            early.swap(early_);
            take(early.data(), early.size());
        }
        read();
    }

    // The one read side's end: the rooms hear that it has gone (once).
    void gone() {
        if (gone_) return;
        gone_ = true;
        closing_.cancel();
        w_.sockets.erase(id_);
        w_.carry_out(w_.rooms.gone(id_, now_ms()));
    }

    // Reads what has come, as much as the connection's space takes. (Asio tries the next read
    // at once, which finds nothing when a client has sent one round: one system call a message
    // that a wait for the socket would spend too, on watching the socket again.)
    void read() {
        socket_.async_read_some(asio::buffer(in_.get(), read_bytes),
                                [self = shared_from_this()](error_code ec, std::size_t n) {
                                    if (ec) return self->read_ended();
                                    self->take(self->in_.get(), n);
                                    self->read();
                                });
    }


    void read_ended() {
        if (draining_ || gone_) {
            error_code ec;
            socket_.close(ec);
        }
        gone();
    }

    // The frames in `p`, as far as they go. Once the connection has failed, or its closing is
    // over, what comes is read only to its end.
    void take(char* p, std::size_t n) {
        bool spoke = false;
        while (n > 0 && !draining_) {
            if (!in_frame_) {
                // The header, gathered across reads if need be.
                const std::size_t before = head_len_;
                if (head_len_ < 2) {
                    const std::size_t k = std::min<std::size_t>(2 - head_len_, n);
                    std::memcpy(head_ + head_len_, p, k);
                    head_len_ += k, p += k, n -= k;
                    if (head_len_ < 2) break;
                }
                const std::uint8_t b1 = head_[1];
                const std::uint8_t len7 = b1 & 0x7F;
                const std::size_t need = 2 + (len7 == 126 ? 2 : len7 == 127 ? 8 : 0) + ((b1 & 0x80) ? 4 : 0);
                if (before < 2 && !valid_start(head_[0], b1)) {
                    fail(1002);
                    break;
                }
                if (head_len_ < need) {
                    const std::size_t k = std::min(need - head_len_, n);
                    std::memcpy(head_ + head_len_, p, k);
                    head_len_ += k, p += k, n -= k;
                    if (head_len_ < need) break;
                }
                head_len_ = 0;
                if (!start_frame()) {
                    fail(1002);
                    break;
                }
                spoke = true;
                if (remain_ == 0) {
                    if (!is_control(op_)) payload(p, 0, fin_);
                    if (!draining_) frame_done();
                }
                continue;
            }
            const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(remain_, n));
            unmask(p, k);
            remain_ -= k;
            spoke = true;
            if (is_control(op_)) control_.append(p, k);
            else payload(p, k, remain_ == 0 && fin_);
            p += k, n -= k;
            if (remain_ == 0 && !draining_) frame_done();
        }
        if (spoke) heard();
    }

    static bool is_control(std::uint8_t op) { return op >= 8; }

    bool valid_start(std::uint8_t b0, std::uint8_t b1) const {
        const std::uint8_t op = b0 & 0x0F;
        const bool fin = b0 & 0x80;
        // No extension is agreed: every reserved bit is a fault.
        if (b0 & 0x70) return false;
        if (!(b1 & 0x80)) return false;  // a client's frames are masked
        switch (op) {
        case 1:
        case 2: return !in_message_;
        case 0: return in_message_;
        case 8:
        case 9:
        case 10: return fin && (b1 & 0x7F) <= 125;
        default: return false;
        }
    }

    bool start_frame() {
        const std::uint8_t b0 = head_[0], b1 = head_[1];
        const std::uint8_t len7 = b1 & 0x7F;
        std::uint64_t len = len7;
        std::size_t at = 2;
        if (len7 == 126) {
            len = (std::uint64_t{head_[2]} << 8) | head_[3];
            if (len < 126) return false;
            at = 4;
        } else if (len7 == 127) {
            len = 0;
            for (int i = 0; i < 8; ++i) len = (len << 8) | head_[2 + i];
            if (len < 65536) return false;
            at = 10;
        }
        std::memcpy(key_, head_ + at, 4);
        key_at_ = 0;
        op_ = b0 & 0x0F;
        fin_ = b0 & 0x80;
        remain_ = len;
        in_frame_ = true;
        if (is_control(op_)) {
            control_.clear();
        } else {
            if (op_ != 0) {
                text_ = op_ == 1;
                size_ = 0;
                message_.clear();
                utf8_.reset();
            }
            in_message_ = !fin_;
        }
        return true;
    }

    void unmask(char* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) p[i] ^= static_cast<char>(key_[(key_at_ + i) & 3]);
        key_at_ = (key_at_ + n) & 3;
    }

    // `n` more bytes of the message being read; `last` when they end it.
    void payload(const char* p, std::size_t n, bool last) {
        if (text_ && !utf8_.write(reinterpret_cast<const std::uint8_t*>(p), n)) return fail(1007);
        if (last && text_ && !utf8_.finish()) return fail(1007);
        size_ += n;
        if (ending_) {
            // Closing: what still comes is read only to reach the other side's close.
            size_ = 0;
            message_.clear();
            return;
        }
        if (size_ > w_.rooms.limits().max_message) {
            // Told as it grows past the bound, so that it is answered with its own reason.
            const std::size_t size = static_cast<std::size_t>(size_);
            size_ = 0;
            message_.clear();
            w_.carry_out(w_.rooms.message(id_, text_, size, now_ms()));
            return;
        }
        if (!last) {
            message_.append(p, n);
            return;
        }
        std::string_view bytes(p, n);
        if (!message_.empty()) {
            message_.append(p, n);
            bytes = message_;
        }
        const std::size_t size = static_cast<std::size_t>(size_);
        size_ = 0;
        w_.actions.clear();
        w_.rooms.message(id_, text_, size, now_ms(), bytes, w_.actions);
        w_.carry_out_from(w_.actions, bytes);
        // A long message once does not keep its space for the rest of the room.
        if (message_.capacity() > gather_kept_bytes) std::string().swap(message_);
        else message_.clear();
        return;
    }

    // A frame's last byte has come: a control frame is answered.
    void frame_done() {
        in_frame_ = false;
        if (!is_control(op_)) return;
        switch (op_) {
        case 9:
            // A ping is answered with its bytes, unless the close has gone.
            if (close_sent_) return;
            put_frame(0x8A, control_);
            due();
            return;
        case 10: return;
        default: break;
        }
        // A close: its code (if it says one) and a reason in UTF-8.
        std::uint16_t code = 0;
        if (control_.size() == 1) return fail(1002);
        if (control_.size() >= 2) {
            code = static_cast<std::uint16_t>((static_cast<std::uint8_t>(control_[0]) << 8) |
                                              static_cast<std::uint8_t>(control_[1]));
            if (!websocket::detail::is_valid_close_code(code)) return fail(1002);
            websocket::detail::utf8_checker check;
            if (control_.size() > 2 &&
                !(check.write(reinterpret_cast<const std::uint8_t*>(control_.data()) + 2, control_.size() - 2) &&
                  check.finish()))
                return fail(1002);
        }
        // The answer to our own close ends the closing; a close from the client is echoed.
        if (close_sent_) return tear_down();
        return fail(code == 0 ? 1000 : code);
    }

    // Ends the reading with a close of `code` (none if one has gone already), then the socket's
    // end as Beast's teardown has it: its sending shut, what still comes read to its end.
    void fail(std::uint16_t code) {
        if (!close_sent_) {
            drop_pending();
            const char body[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
            put_frame(0x88, std::string_view(body, 2));
            close_sent_ = true;
        }
        tear_down();
    }

    void tear_down() {
        draining_ = true;
        if (accepted_ && !writing_) write_next();
        return;
    }

    // The bytes of one message as frames: binary messages one behind another are one, up to the
    // protocol's size of one: the clients read them as one byte stream, so they cannot tell, and
    // a reader behind on its rounds takes them in one frame.
    void put_message(std::string_view data, bool text) {
        if (text) return put_frame(0x81, data);
        if (open_at_ != npos && open_len_ + data.size() <= coalesce_bytes) {
            const std::size_t len = open_len_ + data.size();
            const std::size_t had = head_size(open_len_), has = head_size(len);
            if (has != had) pending_.insert(open_at_ + had, has - had, '\0');
            write_head(pending_.data() + open_at_, 0x82, len);
            pending_.append(data);
            open_len_ = len;
            return;
        }
        put_frame(0x82, data);
        open_at_ = pending_.size() - data.size() - head_size(data.size());
        open_len_ = data.size();
    }

    void put_frame(std::uint8_t b0, std::string_view data) {
        open_at_ = npos;
        const std::size_t at = pending_.size();
        pending_.resize(at + head_size(data.size()));
        write_head(pending_.data() + at, b0, data.size());
        pending_.append(data);
    }

    static std::size_t head_size(std::size_t len) { return len < 126 ? 2 : len < 65536 ? 4 : 10; }
    static void write_head(char* h, std::uint8_t b0, std::size_t len) {
        h[0] = static_cast<char>(b0);
        if (len < 126) {
            h[1] = static_cast<char>(len);
        } else if (len < 65536) {
            h[1] = 126;
            h[2] = static_cast<char>(len >> 8);
            h[3] = static_cast<char>(len & 0xFF);
        } else {
            h[1] = 127;
            for (int i = 0; i < 8; ++i) h[2 + i] = static_cast<char>((static_cast<std::uint64_t>(len) >> (56 - 8 * i)) & 0xFF);
        }
    }

    void drop_pending() {
        queued_ -= pending_payload_;
        pending_payload_ = 0;
        pending_.clear();
        open_at_ = npos;
    }

    // On its thread's list of writes, which go out once the handlers ready at once have run.
    void due() {
        if (accepted_ && !writing_ && !flush_due_) {
            flush_due_ = true;
            w_.to_flush.push_back(shared_from_this());
        }
    }

    // What waits goes out in one write; then, once all is out, the close, or the end of one.
    void write_next() {
        while (!writing_) {
            if (pending_.empty()) pull();
            if (pending_.empty()) {
                if (ending_ && !close_sent_) {
                    close_sent_ = true;
                    const std::string_view text = reason(*ending_);
                    std::string body(2, '\0');
                    const auto code = static_cast<std::uint16_t>(*ending_);
                    body[0] = static_cast<char>(code >> 8);
                    body[1] = static_cast<char>(code & 0xFF);
                    body.append(text);
                    put_frame(0x88, body);
                    continue;
                }
                if (draining_ && !shut_) {
                    shut_ = true;
                    error_code ec;
                    socket_.shutdown(tcp::socket::shutdown_send, ec);
                }
                return;
            }
            out_.swap(pending_);
            pending_.clear();
            open_at_ = npos;
            out_at_ = 0;
            out_payload_ = pending_payload_;
            pending_payload_ = 0;
            if (!write_out()) return;
        }
    }

    // Writes out_ as far as the socket takes it; false if the rest waits (or the socket failed).
    bool write_out() {
        while (out_at_ < out_.size()) {
            error_code ec;
            const std::size_t n = socket_.write_some(asio::buffer(out_.data() + out_at_, out_.size() - out_at_), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) {
                writing_ = true;
                socket_.async_wait(tcp::socket::wait_write, [self = shared_from_this()](error_code wait_ec) {
                    self->writing_ = false;
                    if (wait_ec) return self->drop();
                    if (self->write_out()) self->write_next();
                });
                return false;
            }
            if (ec) {
                drop();
                return false;
            }
            out_at_ += n;
        }
        queued_ -= out_payload_;
        out_payload_ = 0;
        out_.clear();
        // A reader that was behind once keeps no 64 KiB of gathering for the rest of its room.
        if (out_.capacity() > gather_kept_bytes) std::string().swap(out_);
        return true;
    }

    // A spectator reads its room's kept match from the start, a little at a time as what it was
    // sent goes out: its queue stays short however long the match, and the room keeps the one
    // copy. One that falls behind by more than a player's send queue since it came, as one that
    // never reads does, cannot keep up.
    void pull() {
        if (!kept_ || close_sent_ || (ending_ && *ending_ != Ending::match_over)) return;
        const std::size_t end = kept_->size();
        if (!ending_ && end - std::min(end, std::max(cursor_, joined_at_)) > s_->bounds.send_queue_bytes) {
            w_.carry_out(w_.rooms.too_slow(id_, now_ms()));
            return;
        }
        bool more = false;
        while (queued_ < watch_queue_bytes && cursor_ < end) {
            const std::string chunk = kept_->copy(cursor_, coalesce_bytes);
            cursor_ += chunk.size();
            queued_ += chunk.size();
            pending_payload_ += chunk.size();
            put_message(chunk, false);
            more = true;
        }
        if (!more) return;
        s_->queue_high_water(queued_);
        due();
    }

    static constexpr std::size_t npos = std::string::npos;

    // The handshake's stream, until its answer has gone; then the socket is the session's own.
    std::optional<RoomStream> handshake_;
    RoomSocket socket_;
    std::shared_ptr<Server::State> s_;
    Worker& w_;
    Connection id_;
    std::vector<PrefixKey> keys_;
    Loose loose_;
    asio::steady_timer closing_;
    bool accepted_ = false;  // the handshake's answer has gone: messages may follow
    std::string early_;

    // Reading: the space reads land in (a round is 42 bytes: one behind by many rounds takes
    // them in one read all the same), the frame header so far, the frame being read, the
    // message it is part of.
    static constexpr std::size_t read_bytes = 2048;
    std::unique_ptr<char[]> in_ = std::make_unique<char[]>(read_bytes);
    std::uint8_t head_[14] = {};
    std::size_t head_len_ = 0;
    bool in_frame_ = false;
    std::uint8_t op_ = 0;
    bool fin_ = false;
    std::uint8_t key_[4] = {};
    std::size_t key_at_ = 0;
    std::uint64_t remain_ = 0;
    std::string control_;
    bool in_message_ = false;  // a fragmented message goes on
    bool text_ = false;
    std::uint64_t size_ = 0;  // the message's bytes so far
    std::string message_;     // its bytes, when they came in more than one piece
    websocket::detail::utf8_checker utf8_;

    // Writing: the frames waiting (`pending_`, the last of them a binary one more may join at
    // `open_at_`) and those on their way (`out_`, written up to `out_at_`). queued_ counts the
    // messages' bytes in both, as the send queue's bound has them.
    std::string pending_, out_;
    std::size_t open_at_ = npos, open_len_ = 0;
    std::size_t out_at_ = 0;
    std::size_t pending_payload_ = 0, out_payload_ = 0;
    std::size_t queued_ = 0;
    bool writing_ = false;  // out_ waits for the socket

    // A spectator's: its room's kept match, how far into it has been queued, its size when it came.
    std::shared_ptr<KeptMatch> kept_;
    std::size_t cursor_ = 0, joined_at_ = 0;
    std::optional<Ending> ending_;
    bool close_sent_ = false;  // a close frame is queued or gone: nothing follows it
    bool draining_ = false;    // the closing is over: the socket is shut once the close is out
    bool shut_ = false;
    bool gone_ = false;
    bool flush_due_ = false;  // on its thread's list of writes to flush
    Millis heard_ = 0;        // its last word: a frame of any kind
    bool pinged_ = false;     // since then

    void heard() {
        heard_ = now_ms();
        pinged_ = false;
    }

public:
    // A client that sends nothing for half the silence bound is pinged; one that sends nothing
    // (not even the pong) for the whole bound is dropped, and its other player told.
    void watch(Millis now) {
        if (!accepted_ || ending_) return;
        const Millis silent = now - heard_;
        if (silent >= s_->bounds.silence) return drop();
        if (silent >= s_->bounds.silence / 2 && !pinged_ && !close_sent_) {
            pinged_ = true;
            put_frame(0x89, {});
            due();
        }
    }

    void flush() {
        flush_due_ = false;
        if (accepted_ && !writing_) write_next();
    }
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    // `socket` is `w`'s; the session runs on `w`'s thread from read() on.
    HttpSession(tcp::socket&& socket, Worker& w, IpAddress peer, Loose loose, bool metrics_listener)
        : stream_(std::move(socket)),
          s_(w.s.shared_from_this()),
          w_(w),
          id_(s_->next_http.fetch_add(1)),
          peer_(peer),
          loose_(std::move(loose)),
          metrics_listener_(metrics_listener) {}
    ~HttpSession() {
        {
            const std::lock_guard lock(s_->m);
            if (metrics_listener_) --s_->metrics_open;
            s_->awaiting_heads.erase(id_);
        }
        s_->connection_closed();
    }

    // Chosen to make room for a newer connection, by the main thread under the state's lock: its
    // loose place is free at once, and its socket is closed on its own thread (close_shed).
    void shed_locked() {
        shed_ = true;
        loose_.release_locked();
    }
    void close_shed() {
        error_code ec;
        stream_.socket().close(ec);
    }
    Worker& worker() { return w_; }

    // Waits for the request's first byte, briefly: a connection that says nothing is closed
    // well before the whole head's deadline.
    void read() {
        if (shed_) return close();
        // The operator's scraper has an address and a bound of its own and is never shed.
        if (!metrics_listener_) {
            const std::lock_guard lock(s_->m);
            s_->awaiting_heads[id_] = {now_ms(), buffer_.size() > 0, weak_from_this(), &w_};
        }
        if (buffer_.size() > 0) return read_head();
        stream_.expires_after(std::chrono::milliseconds(s_->bounds.first_byte));
        stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](error_code ec, std::size_t n) {
            if (ec || self->shed_) return self->close();
            self->buffer_.commit(n);
            const std::lock_guard lock(self->s_->m);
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

    // Takes the connection out of those that may be shed, unless the shedding took it first.
    bool claim() {
        const std::lock_guard lock(s_->m);
        if (shed_) return false;
        s_->awaiting_heads.erase(id_);
        return true;
    }

    void on_read(error_code ec) {
        // Asked for something: from here on it is not closed to make room. A head that came whole
        // as it was shed is not served: its socket is closed.
        if (!claim()) return close();
        if (ec == http::error::header_limit) {
            s_->refused(refusal::head_too_large);
            http::request<http::empty_body> none(http::verb::get, "/", 11);
            none.keep_alive(false);
            return answer(none, http::status::request_header_fields_too_large, "request head too large\n");
        }
        if (ec) return close();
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
            if (!loose_.rekey(keys, s_->bounds.loose_per)) {
                s_->refused(refusal::address_full);
                req.keep_alive(false);
                return answer(req, http::status::service_unavailable, "too many connections from your address\n");
            }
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
            return answer(req, http::status::ok, std::to_string(s_->waiting_for_anyone()) + "\n", "no-store");
        case K::metrics:
            return answer(req, http::status::ok, s_->metrics_now(), "no-store", "text/plain; version=0.0.4; charset=utf-8");
        case K::upgrade: return upgrade(std::move(req), std::move(keys));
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

    // A room's connections all live on its thread: a joiner whose head came on another moves
    // there, its socket and the bytes after its head, before the handshake.
    void upgrade(http::request<http::empty_body> req, std::vector<PrefixKey> keys) {
        std::string early = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        Worker& to = worker_for(read_target(req.target()));
        if (&to == &w_) {
            std::make_shared<WsSession>(room_socket(std::move(stream_.socket()), w_.io), w_, std::move(keys),
                                        std::move(loose_))
                ->accept(std::move(req), early);
            return;
        }
        error_code ec;
        stream_.expires_never();
        const tcp::endpoint local = stream_.socket().local_endpoint(ec);
        const int fd = ec ? -1 : stream_.socket().release(ec);
        if (ec || fd < 0) {
            if (read_target(req.target()).kind == Ask::Kind::anyone)
                asio::post(to.io, [&to] { to.s.stranger_arrived(to); });
            return close();
        }
        asio::post(to.io, [&to, fd, protocol = local.protocol(), req = std::move(req), keys = std::move(keys),
                           loose = std::move(loose_), early = std::move(early)]() mutable {
            RoomSocket socket(to.io.get_executor());
            error_code assign_ec;
            socket.assign(protocol, fd, assign_ec);
            if (assign_ec) {
                ::close(fd);
                if (read_target(req.target()).kind == Ask::Kind::anyone) to.s.stranger_arrived(to);
                return;
            }
            std::make_shared<WsSession>(std::move(socket), to, std::move(keys), std::move(loose))
                ->accept(std::move(req), early);
        });
    }

    // The thread an upgrade's room is on: a joiner's is the one its room's name leads to, a
    // stranger's the one strangers wait on, a new room's the one with the fewest rooms; what the
    // relay refuses is refused where it came in.
    Worker& worker_for(const Ask& ask) {
        if (ask.kind == Ask::Kind::join || ask.kind == Ask::Kind::watch)
            return *s_->workers[thread_of_room(ask.room, s_->workers.size())];
        if (ask.kind == Ask::Kind::anyone) return s_->worker_for_anyone();
        if (ask.kind == Ask::Kind::new_room) return s_->least_rooms();
        return w_;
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
    Worker& w_;
    std::uint64_t id_;
    IpAddress peer_;
    Loose loose_;
    bool metrics_listener_;
    std::atomic<bool> shed_{false};  // set under the state's lock
    beast::flat_buffer buffer_{16384};
    std::optional<http::request_parser<http::empty_body>> parser_;
};

void Worker::carry_out_from(std::vector<Action>& list, std::string_view payload, bool has_payload) {
    if (carrying_out) {
        for (Action& a : list) {
            const bool forward = a.kind == Action::Kind::forward && has_payload;
            todo.push_back({std::move(a), forward ? std::string(payload) : std::string(), forward});
        }
        return;
    }
    carrying_out = true;
    // These first, in their order; whatever they lead to after them.
    for (Action& a : list) carry_out_one(a, payload, has_payload);
    while (!todo.empty()) {
        Todo t = std::move(todo.front());
        todo.pop_front();
        carry_out_one(t.action, t.payload, t.has_payload);
    }
    carrying_out = false;
    note_rooms();
}

void Worker::carry_out_one(Action& action, std::string_view payload, bool has_payload) {
    if (action.kind == Action::Kind::text && (action.text.rfind("room ", 0) == 0 || action.text == "waiting"))
        s.rooms_made.fetch_add(1, std::memory_order_relaxed);
    const auto it = sockets.find(action.to);
    if (it == sockets.end()) return;
    const std::shared_ptr<WsSession> to = it->second.lock();
    if (!to) return;
    switch (action.kind) {
    case Action::Kind::text: to->send(action.text, true); break;
    case Action::Kind::forward:
        if (has_payload) {
            s.bytes_passed.fetch_add(payload.size(), std::memory_order_relaxed);
            to->send(payload, false);
        }
        break;
    case Action::Kind::end: to->end(action.ending); break;
    case Action::Kind::feed: to->feed(); break;
    }
}

void Worker::flush() {
    // Swapped with a list kept for the purpose, so that neither is grown anew each time.
    flushing.swap(to_flush);
    for (const auto& session : flushing) session->flush();
    flushing.clear();
}

void Worker::run() {
    // A bounded batch: under a steady stream of events the writes still go out.
    constexpr int batch = 256;
    while (io.run_one() > 0) {
        for (int i = 0; i < batch && io.poll_one() > 0; ++i) {
        }
        flush();
    }
}

void Worker::watch() {
    watcher->expires_after(std::chrono::milliseconds(std::max<Millis>(s.bounds.silence / 16, 10)));
    watcher->async_wait([this, self = s.shared_from_this()](error_code ec) {
        if (ec || s.stopped) return;
        const Millis now = now_ms();
        for (const auto& [id, weak] : sockets)
            if (const auto session = weak.lock()) session->watch(now);
        watch();
    });
}

void Worker::tick() {
    ticker->expires_after(std::chrono::seconds(1));
    ticker->async_wait([this, self = s.shared_from_this()](error_code ec) {
        if (ec || s.stopped) return;
        carry_out(rooms.tick(now_ms()));
        tick();
    });
}

bool Server::State::shed(std::string_view why, std::function<void()> then) {
    std::shared_ptr<HttpSession> session;
    {
        const std::lock_guard lock(m);
        std::vector<AwaitingHead> awaiting;
        awaiting.reserve(awaiting_heads.size());
        for (const auto& [id, a] : awaiting_heads) awaiting.push_back({id, a.since, a.spoke});
        while (const std::optional<std::uint64_t> id = connection_to_shed(awaiting)) {
            const auto it = awaiting_heads.find(*id);
            if (it == awaiting_heads.end()) break;
            session = it->second.session.lock();
            awaiting_heads.erase(it);
            if (session) {
                session->shed_locked();
                ++metrics.refused[std::string(why)];
                break;
            }
            std::erase_if(awaiting, [&](const AwaitingHead& a) { return a.id == *id; });
        }
    }
    if (!session) return false;
    // Its socket is its thread's to close; what waits for the descriptor goes on after that.
    asio::post(session->worker().io, [session, then = std::move(then), self = shared_from_this()]() mutable {
        session->close_shed();
        session.reset();
        if (then) asio::post(self->io, std::move(then));
    });
    return true;
}

void Server::State::accept() {
    acceptor.async_accept([this, self = shared_from_this()](error_code ec, tcp::socket socket) {
        if (stopped) return;
        if (out_of_descriptors(ec)) {
            // A connection that has asked for nothing yet gives its descriptor to the one
            // waiting behind it: silent connections cannot keep an honest pair out for as long
            // as their first byte's bound.
            if (shed(refusal::no_descriptors, [this, self] {
                    if (!stopped) accept();
                }))
                return;
            // With none to close the next accept fails at once, again and again: wait for a
            // connection to close (or the next tick) instead of spinning.
            refused(refusal::no_descriptors);
            accept_paused = true;
            return;
        }
        if (!ec) take(std::move(socket));
        accept();
    });
}

void Server::State::take(tcp::socket socket) {
    error_code peer_ec;
    const tcp::endpoint peer = socket.remote_endpoint(peer_ec);
    error_code ignored;
    if (peer_ec) {
        socket.close(ignored);
        return;
    }
    const IpAddress address = ip_of(peer.address());
    const bool proxy = std::any_of(options.trusted_proxies.begin(), options.trusted_proxies.end(),
                                   [&](const Prefix& p) { return p.contains(address); });
    // A trusted proxy's connections are counted under their clients once the head says who they
    // are; until then only in the pool.
    std::vector<PrefixKey> keys = proxy ? std::vector<PrefixKey>{} : prefix_keys(address);
    std::optional<Loose> place;
    for (bool shed_one = false;; shed_one = true) {
        {
            const std::lock_guard lock(m);
            if (loose_per.full(keys, bounds.loose_per)) {
                ++metrics.refused[std::string(refusal::address_full)];
                break;
            }
            if (loose < bounds.loose_connections) {
                place.emplace(*this, std::move(keys), true);
                break;
            }
        }
        // Full of connections: the oldest that has asked for nothing gives its place, and if
        // none has, the newcomer is turned away.
        if (shed_one || !shed(refusal::pool_full)) {
            refused(refusal::pool_full);
            break;
        }
    }
    if (!place) {
        socket.close(ignored);
        return;
    }
    socket.set_option(tcp::no_delay(true), ignored);
    // New connections go round the threads; the socket is moved to its thread's io_context.
    Worker& to = next();
    if (&to.io == &io) {
        std::make_shared<HttpSession>(std::move(socket), to, address, std::move(*place), false)->read();
        return;
    }
    const tcp::endpoint local = socket.local_endpoint(ignored);
    const int fd = socket.release(ignored);
    if (fd < 0) return;
    asio::post(to.io, [&to, fd, protocol = local.protocol(), address, loose = std::move(*place)]() mutable {
        tcp::socket moved(to.io);
        error_code assign_ec;
        moved.assign(protocol, fd, assign_ec);
        if (assign_ec) {
            ::close(fd);
            return;
        }
        std::make_shared<HttpSession>(std::move(moved), to, address, std::move(loose), false)->read();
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
            bool room = false;
            if (!peer_ec) {
                const std::lock_guard lock(m);
                room = metrics_open < metrics_connections;
                if (room) ++metrics_open;
            }
            if (!room) {
                socket.close(ignored);
            } else {
                // The scraper's connections stay on the main thread, with the listeners.
                std::make_shared<HttpSession>(std::move(socket), *workers.front(), ip_of(peer.address()), Loose(),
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
        // Descriptors may have come back without a connection of the relay's closing.
        if (accept_paused.exchange(false)) accept();
        if (metrics_paused) {
            metrics_paused = false;
            accept_metrics();
        }
        tick();
    });
}

Server::Server(asio::io_context& io, const Options& options, std::optional<Site> site)
    : state_(std::make_shared<State>(io, options, std::move(site))) {
    const std::size_t threads = std::max<std::size_t>(options.threads, 1);
    for (std::size_t i = 1; i < threads; ++i) contexts_.push_back(std::make_unique<asio::io_context>(1));
    for (std::size_t i = 0; i < threads; ++i)
        state_->workers.push_back(std::make_unique<Worker>(*state_, i == 0 ? io : *contexts_[i - 1], i));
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
    for (const auto& w : state_->workers) {
        w->tick();
        w->watch();
    }
    for (std::size_t i = 1; i < threads; ++i) {
        guards_.emplace_back(contexts_[i - 1]->get_executor());
        threads_.emplace_back([&w = *state_->workers[i]] { w.run(); });
    }
}

Server::~Server() {
    state_->stopped = true;
    for (auto& g : guards_) g.reset();
    for (const auto& c : contexts_) c->stop();
    for (auto& t : threads_) t.join();
    // No thread runs now: what is left of each is closed from here.
    error_code ec;
    state_->acceptor.close(ec);
    state_->metrics_acceptor.close(ec);
    state_->ticker.cancel();
    for (const auto& w : state_->workers) {
        w->ticker.reset();
        w->watcher.reset();
        for (auto& [id, weak] : w->sockets)
            if (auto s = weak.lock()) s->drop();
    }
    // The other threads' handlers, and the sessions they hold, go with their contexts; the
    // state goes with the last of them.
    state_.reset();
    contexts_.clear();
}

void Server::run() { state_->workers.front()->run(); }

tcp::endpoint Server::endpoint() const { return state_->acceptor.local_endpoint(); }

std::optional<tcp::endpoint> Server::metrics_endpoint() const {
    if (!state_->metrics_acceptor.is_open()) return std::nullopt;
    return state_->metrics_acceptor.local_endpoint();
}

}  // namespace relay
