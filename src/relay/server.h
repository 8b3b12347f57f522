// The relay on the network: one listener for the site and the rooms, on one thread (Boost.Beast
// over Asio). It carries out what the rooms decide (rooms.h) and keeps every connection within
// its bounds: deadlines for requests and handshakes, a bounded message and send queue, pings.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>

#include "relay/relay_options.h"
#include "relay/site.h"

namespace relay {

// The bounds of a connection that are not options.
struct ConnectionBounds {
    // A request's head must have arrived whole by then (a slow sender holds nothing for long).
    int request_seconds = 10;
    // A response to a reader that takes nothing for this long is given up.
    int response_seconds = 60;
    // Opening and closing handshakes of a WebSocket.
    int handshake_seconds = 5;
    // A WebSocket silent for half of it is pinged; silent for all of it, dropped.
    int silence_seconds = 4;
    // What may wait to be sent to one client; past it the client reads too slowly and is dropped.
    std::size_t send_queue_bytes = 1 << 20;
    // Connections not in a room (page requests, upgrades, closings) at once.
    std::size_t loose_connections = 512;
    std::size_t request_head_bytes = 8192;
};

class Server {
public:
    // Listens on the options' address and port; throws boost::system::system_error if it cannot.
    Server(boost::asio::io_context& io, const Options& options, Site site, ConnectionBounds bounds = {});
    ~Server();
    boost::asio::ip::tcp::endpoint endpoint() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace relay
