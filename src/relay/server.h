// The relay on the network: one listener for the site and the rooms, and one for /metrics when
// asked for, on the caller's thread; the connections on `--threads` threads, each with its own
// io_context and its own rooms (Boost.Beast over Asio). It carries out what the rooms decide
// (rooms.h) and what each request leads to (request_route.h), and keeps every connection within
// its bounds (bounds.h): deadlines for requests and handshakes and closings, a bounded message
// and send queue, pings, loose connections bounded in all and per address.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "relay/relay_options.h"
#include "relay/site.h"

namespace relay {

class Server {
public:
    // Listens on the options' address and port (and the metrics address); throws
    // boost::system::system_error if it cannot. Without a site it serves the rooms, and a page
    // that says where to get the site. `io` runs on the caller's thread and carries the
    // listeners and the first thread's connections; the others' threads start here and end with
    // the server, after `io` has stopped.
    Server(boost::asio::io_context& io, const Options& options, std::optional<Site> site);
    ~Server();
    // Runs `io` (the first thread's share) on the caller's thread until it stops.
    void run();
    boost::asio::ip::tcp::endpoint endpoint() const;
    std::optional<boost::asio::ip::tcp::endpoint> metrics_endpoint() const;

    struct State;

private:
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;  // the threads' but the first
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guards_;
    std::vector<std::thread> threads_;
    std::shared_ptr<State> state_;
};

}  // namespace relay
