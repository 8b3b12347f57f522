// Load on a relay, from simulated rooms on 127.0.0.1: two Beast clients a room, each sending a
// round of the lockstep's size (36 bytes) 70 times a second, as two machines in a match do, and
// timing each round from the moment one client sends it to the moment the other has it.
//
//   relay_load --port PORT --rooms N [--seconds S] [--threads T] [--watchers W]
//                                                                  through the relay at PORT, with
//                                                                  W spectators a room reading all
//   relay_load --direct --rooms N [--seconds S] [--threads T]      the same pairs, connected
//                                                                  straight to each other
// Prints one line of key=value figures. Bounded: at most 9000 rooms and 120 s.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using Clock = std::chrono::steady_clock;

namespace {

// A round carries its 8-byte send time first; the other 28 bytes stay zero and only bring it to
// size.
constexpr std::size_t round_bytes = 36;
// Integer division gives 14,285,714 ns, so 70 periods fall 20 ns short of a second.
constexpr auto period = std::chrono::nanoseconds(1'000'000'000 / 70);
constexpr std::size_t histogram_us = 200'000;  // latencies past 200 ms count in the last bin

// Each worker thread has its own tally and is the only one to write it, so plain integers do; main
// reads them after joining the workers. `failed` counts rooms that could not be made as well as
// broken connections.
struct Tally {
    // One bin per microsecond from 0 to 200,000 inclusive, hence the extra one.
    std::vector<std::uint64_t> histogram = std::vector<std::uint64_t>(histogram_us + 1);
    std::uint64_t received = 0, received_bytes = 0, sent = 0, skipped = 0, failed = 0;
};

// Set by main and read by every worker. Rounds flow whether or not `measuring` is set; it only
// decides which are counted. Once `stopping` is set, timers are not renewed and connection errors
// no longer count as failures.
std::atomic<bool> measuring{false}, stopping{false};

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// One end of a pair. Its pending handlers hold the shared pointer that keeps it alive, so it must
// be made with make_shared before start() is called. All its handlers run on its worker's single
// thread, so its fields need no lock.
class Peer : public std::enable_shared_from_this<Peer> {
public:
    Peer(websocket::stream<beast::tcp_stream>&& ws, Tally& tally) : ws_(std::move(ws)), timer_(ws_.get_executor()), tally_(tally) {
        ws_.binary(true);
    }

    void start(Clock::duration offset) {
        next_ = Clock::now() + offset;
        read();
        tick();
    }

private:
    void tick() {
        // The deadline is absolute and moves by exactly one period, so a late handler does not
        // slow the pace: after a delay the overdue ticks fire at once until the schedule is caught
        // up.
        timer_.expires_at(next_);
        timer_.async_wait([self = shared_from_this()](error_code ec) {
            if (ec || stopping) return;
            self->next_ += period;
            self->send();
            self->tick();
        });
    }

    void send() {
        // Beast allows one write at a time on a stream, and `out_` must not change while it is
        // being sent. A round that falls due meanwhile is dropped, not queued.
        if (writing_) {
            // The previous round is still on its way: a real machine would wait for it too.
            if (measuring) ++tally_.skipped;
            return;
        }
        const std::int64_t t = now_ns();
        std::memcpy(out_.data(), &t, sizeof t);
        writing_ = true;
        // The buffer only refers to `out_`; the captured `self` keeps it in place until the write
        // completes.
        ws_.async_write(asio::buffer(out_), [self = shared_from_this()](error_code ec, std::size_t) {
            self->writing_ = false;
            if (ec && !stopping) ++self->tally_.failed;
        });
        if (measuring) ++tally_.sent;
    }

    void read() {
        ws_.async_read(in_, [self = shared_from_this()](error_code ec, std::size_t) {
            if (ec) {
                if (!stopping) ++self->tally_.failed;
                // Ends the pending wait with an error, so tick() stops renewing itself and the
                // peer can be released.
                self->timer_.cancel();
                return;
            }
            if (self->in_.size() >= sizeof(std::int64_t) && measuring) {
                std::int64_t t = 0;
                std::memcpy(&t, static_cast<const char*>(self->in_.data().data()), sizeof t);
                // Both ends live in this process and read the same steady clock, so the difference
                // is a true one-way time. Division drops the fraction: 1,234,567 ns becomes 1234
                // us.
                const std::int64_t us = (now_ns() - t) / 1000;
                // A latency of 250,000 us lands in bin 200,000.
                ++self->tally_.histogram[static_cast<std::size_t>(std::clamp<std::int64_t>(us, 0, histogram_us))];
                ++self->tally_.received;
                self->tally_.received_bytes += self->in_.size();
            }
            // Without this the next message would be appended after this one, and the old send
            // time would be read again.
            self->in_.consume(self->in_.size());
            self->read();
        });
    }

    // Must stay declared before `timer_`, which is built from this stream's executor.
    websocket::stream<beast::tcp_stream> ws_;
    asio::steady_timer timer_;
    Tally& tally_;
    std::array<char, round_bytes> out_{};
    beast::flat_buffer in_;
    bool writing_ = false;
    Clock::time_point next_;
};

// A spectator: reads what the relay sends it, and nothing more.
class Watcher : public std::enable_shared_from_this<Watcher> {
public:
    explicit Watcher(websocket::stream<beast::tcp_stream>&& ws) : ws_(std::move(ws)) {}
    void read() {
        // The handler owns the watcher, so the first error ends the chain and frees it. That error
        // is not counted in any tally.
        ws_.async_read(in_, [self = shared_from_this()](error_code ec, std::size_t) {
            if (ec) return;
            self->in_.consume(self->in_.size());
            self->read();
        });
    }

private:
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer in_;
};

// Blocks for one whole message and throws on error, which run_rooms counts as a failed room.
std::string read_text(websocket::stream<beast::tcp_stream>& ws) {
    beast::flat_buffer b;
    ws.read(b);
    return beast::buffers_to_string(b.data());
}

websocket::stream<beast::tcp_stream> client(asio::io_context& io, const tcp::endpoint& at, const std::string& target) {
    websocket::stream<beast::tcp_stream> ws(io);
    beast::get_lowest_layer(ws).connect(at);
    // Sends small rounds at once instead of letting TCP hold them back to merge them, which would
    // show up as latency.
    beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true));
    ws.handshake("127.0.0.1", target);
    return ws;
}

// One thread's rooms, made one after another, then run until told to stop.
void run_rooms(int rooms, bool direct, std::uint16_t port, int watchers, Tally& tally, std::atomic<int>& ready,
               unsigned seed) {
    // Declared first so that it outlives the streams and the acceptor built on it.
    asio::io_context io(1);
    const tcp::endpoint relay(asio::ip::make_address("127.0.0.1"), port);
    std::vector<std::pair<websocket::stream<beast::tcp_stream>, websocket::stream<beast::tcp_stream>>> pairs;
    // Port 0 lets the system pick a free one. It already listens here, so a direct connect can
    // complete before accept() is called.
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    for (int i = 0; i < rooms; ++i) {
        try {
            if (direct) {
                auto second = std::make_unique<websocket::stream<beast::tcp_stream>>(io);
                beast::get_lowest_layer(*second).connect(acceptor.local_endpoint());
                websocket::stream<beast::tcp_stream> first(acceptor.accept());
                // Both ends shake hands at once: the joiner's request, then the answer.
                beast::get_lowest_layer(first).socket().set_option(tcp::no_delay(true));
                beast::get_lowest_layer(*second).socket().set_option(tcp::no_delay(true));
                // Both handshake calls block until the other side has done its part, so one of
                // them needs a thread of its own.
                std::thread t([&] { first.accept(); });
                second->handshake("127.0.0.1", "/");
                t.join();
                pairs.emplace_back(std::move(first), std::move(*second));
            } else {
                auto first = client(io, relay, "/relay?new");
                const std::string room = read_text(first);
                // Drops the leading "room ": "room abc" gives "abc".
                auto second = client(io, relay, "/relay?room=" + room.substr(5));
                // The pairing notices must be read here, or the peers would take them for rounds.
                read_text(first);
                read_text(second);
                for (int w = 0; w < watchers; ++w) {
                    std::make_shared<Watcher>(client(io, relay, "/relay?watch=" + room.substr(5)))->read();
                    // Each "watching N" the players are told is read by their peers as a message.
                    read_text(first);
                    read_text(second);
                }
                pairs.emplace_back(std::move(first), std::move(second));
            }
        } catch (const std::exception& e) {
            std::cerr << "relay_load: room " << i << ": " << e.what() << "\n";
            ++tally.failed;
        }
    }
    std::mt19937 random(seed);
    // Offsets from 0 to one nanosecond short of a period spread the sends out, so that the peers
    // do not all fire together.
    std::uniform_int_distribution<long> spread(0, period.count() - 1);
    for (auto& [a, b] : pairs) {
        std::make_shared<Peer>(std::move(a), tally)->start(std::chrono::nanoseconds(spread(random)));
        std::make_shared<Peer>(std::move(b), tally)->start(std::chrono::nanoseconds(spread(random)));
    }
    pairs.clear();
    // Counted even when some rooms failed, since main waits for every thread. The loop below looks
    // at `stopping` at least every 100 ms.
    ++ready;
    while (!stopping) io.run_for(std::chrono::milliseconds(100));
}

// Finds the first bin where the running count passes the rank. With 10 rounds and p = 0.5 the rank
// is 5, so it is the bin holding the sixth fastest.
double percentile(const std::vector<std::uint64_t>& h, std::uint64_t total, double p) {
    const std::uint64_t rank = static_cast<std::uint64_t>(p * static_cast<double>(total));
    std::uint64_t seen = 0;
    for (std::size_t us = 0; us < h.size(); ++us) {
        seen += h[us];
        if (seen > rank) return static_cast<double>(us);
    }
    // Reached when nothing was received: the result is then 200,001, one past the last bin.
    return static_cast<double>(h.size());
}

}  // namespace

int main(int argc, char** argv) {
    int rooms = 100, threads = 4, watchers = 0;
    double seconds = 10;
    std::uint16_t port = 0;
    bool direct = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Steps past the option's value. A missing one reads as "0", which the range check below
        // refuses for everything but the watchers.
        auto value = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string("0"); };
        if (a == "--rooms") rooms = std::stoi(value());
        else if (a == "--seconds") seconds = std::stod(value());
        else if (a == "--threads") threads = std::stoi(value());
        else if (a == "--port") port = static_cast<std::uint16_t>(std::stoi(value()));
        else if (a == "--direct") direct = true;
        else if (a == "--watchers") watchers = std::stoi(value());
        else {
            std::cerr << "usage: relay_load (--port PORT | --direct) --rooms N [--seconds S] [--threads T] [--watchers W]\n";
            return 2;
        }
    }
    if (rooms < 1 || rooms > 9000 || seconds <= 0 || seconds > 120 || threads < 1 || threads > 64 ||
        (!direct && port == 0) || watchers < 0 || watchers > 16) {
        std::cerr << "relay_load: 1..9000 rooms, up to 120 s, 1..64 threads, 0..16 watchers, and a relay's --port or --direct\n";
        return 2;
    }
    // Never resized after this, because the workers hold references to its elements.
    std::vector<Tally> tallies(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    std::atomic<int> ready{0};
    // The first threads take the remainder: 10 rooms on 4 threads are split 3, 3, 2, 2.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(run_rooms, rooms / threads + (t < rooms % threads ? 1 : 0), direct, port, watchers,
                             std::ref(tallies[static_cast<std::size_t>(t)]), std::ref(ready), 17u + static_cast<unsigned>(t));
    while (ready < threads) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The relay's own figures are read by the caller while the rooms run: say they are all made.
    std::cout << "rooms-ready" << std::endl;
    std::this_thread::sleep_for(std::chrono::seconds(2));  // settle
    measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    measuring = false;
    stopping = true;
    for (auto& w : workers) w.join();

    Tally all;
    for (const Tally& t : tallies) {
        for (std::size_t i = 0; i < all.histogram.size(); ++i) all.histogram[i] += t.histogram[i];
        all.received += t.received;
        all.received_bytes += t.received_bytes;
        all.sent += t.sent;
        all.skipped += t.skipped;
        all.failed += t.failed;
    }
    // Rates are divided by the seconds and rooms asked for. At full pace a room receives 2 x 70 x
    // 36 = 5040 bytes a second.
    std::printf("rooms=%d seconds=%.0f sent_per_s=%.0f received_per_s=%.0f bytes_per_s_per_room=%.0f "
                "p50_us=%.0f p99_us=%.0f p999_us=%.0f skipped=%llu failed=%llu\n",
                rooms, seconds, static_cast<double>(all.sent) / seconds, static_cast<double>(all.received) / seconds,
                static_cast<double>(all.received_bytes) / seconds / rooms, percentile(all.histogram, all.received, 0.5),
                percentile(all.histogram, all.received, 0.99), percentile(all.histogram, all.received, 0.999),
                static_cast<unsigned long long>(all.skipped), static_cast<unsigned long long>(all.failed));
    // _Exit does not flush stdio, so without this the figures could be lost when the output is a
    // pipe.
    std::fflush(stdout);
    std::_Exit(all.failed == 0 ? 0 : 1);
}
