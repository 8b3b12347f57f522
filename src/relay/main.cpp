// zorvane-relay: the site and the rooms on one port, until SIGINT or SIGTERM.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <algorithm>
#include <boost/system/system_error.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "relay/address.h"
#include "relay/relay_options.h"
#include "relay/room_threads.h"
#include "relay/server.h"
#include "relay/site.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    relay::Options options;
    std::string error;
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
    std::optional<relay::Site> site;
    std::error_code exists_ec;
    if (!std::filesystem::exists(options.site, exists_ec) && !exists_ec) {
        // Installed without the browser build (the package is built natively): the rooms still
        // serve the desktop game, and the page says where the site comes from.
        std::cerr << "zorvane-relay: --site \"" << options.site
                  << "\" is absent: serving the rooms, and a page that says where to get the site\n";
    } else {
        try {
            site.emplace(options.site);
        } catch (const std::exception&) {
            std::cerr << "zorvane-relay: --site \"" << options.site << "\": no such folder\n";
            return 2;
        }
    }
    boost::system::error_code ec;
    boost::asio::ip::make_address(options.bind, ec);
    if (ec) {
        std::cerr << "zorvane-relay: --bind takes an IP address, not \"" << options.bind << "\"\n";
        return 2;
    }

    // As many threads as the cores it may run on, unless told: rooms never span threads, so
    // each core carries its own share of them.
    if (options.threads == 0) options.threads = std::min(relay::usable_cores(), relay::max_threads);

    boost::asio::io_context io(1);
    try {
        relay::Server server(io, options, std::move(site));
        boost::asio::signal_set stop(io, SIGINT, SIGTERM);
        stop.async_wait([&io](const boost::system::error_code&, int) { io.stop(); });
        const auto at = server.endpoint();
        // The line a supervisor or a test reads to learn the port (--port 0 lets the system choose).
        std::cout << "zorvane-relay: listening on http://" << relay::url_host(at.address().to_string()) << ":"
                  << at.port() << "/" << std::endl;
        if (const auto m = server.metrics_endpoint())
            std::cout << "zorvane-relay: metrics on http://" << relay::url_host(m->address().to_string()) << ":"
                      << m->port() << "/metrics" << std::endl;
        server.run();
    } catch (const boost::system::system_error& e) {
        std::cerr << "zorvane-relay: cannot listen on " << options.bind << " port " << options.port << ": "
                  << e.code().message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        // The system refused what the relay cannot do without (its randomness, memory): it stops
        // and says why rather than carry on unsafely.
        std::cerr << "zorvane-relay: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
