// zorvane-relay: the site and the rooms on one port, until SIGINT or SIGTERM.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/system/system_error.hpp>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "relay/relay_options.h"
#include "relay/server.h"
#include "relay/site.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    relay::Options options;
    std::string error;
    // Status 2 marks a mistake in the options, here and in the site and address checks below; 1 is
    // for a system error while the server is set up or runs.
    if (!relay::parse_options(args, options, error)) {
        std::cerr << "zorvane-relay: " << error << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << relay::usage;
        return 0;
    }
    if (options.version) {
        std::cout << "zorvane-relay " ZRV_VERSION "\n";
        return 0;
    }
    // Optional, so that it can be built inside the try and still be there afterwards to be moved
    // into the server.
    std::optional<relay::Site> site;
    try {
        site.emplace(options.site);
    } catch (const std::exception&) {
        std::cerr << "zorvane-relay: --site \"" << options.site << "\": no such folder\n";
        return 2;
    }
    boost::system::error_code ec;
    // Just the error code matters; the address itself is dropped. Nothing is looked up, so a host
    // name such as localhost is refused here, as a wrong option and not as a failure to listen.
    boost::asio::ip::make_address(options.bind, ec);
    if (ec) {
        std::cerr << "zorvane-relay: --bind takes an IP address, not \"" << options.bind << "\"\n";
        return 2;
    }

    boost::asio::io_context io(1);
    try {
        relay::Server server(io, options, std::move(*site));
        // Set up before the listening line is printed, so a supervisor that signals as soon as it
        // has read that line gets the orderly stop: the handler makes io.run() return and main
        // ends with 0.
        boost::asio::signal_set stop(io, SIGINT, SIGTERM);
        stop.async_wait([&io](const boost::system::error_code&, int) { io.stop(); });
        const auto at = server.endpoint();
        // The line a supervisor or a test reads to learn the port (--port 0 lets the system choose).
        std::cout << "zorvane-relay: listening on http://" << at.address().to_string() << ":" << at.port() << "/"
                  << std::endl;
        io.run();
    } catch (const boost::system::system_error& e) {
        std::cerr << "zorvane-relay: cannot listen on " << options.bind << " port " << options.port << ": "
                  << e.code().message() << "\n";
        return 1;
    }
    return 0;
}
