/*
 * Turns the command line into the relay's options in one pass from left to right, and holds the
 * usage text that explains them. Switches set a flag; the other options take the argument after
 * them, and numbers and the shard label are checked before they are stored. The first mistake ends
 * the pass with false and a message for the user. Whether a site folder is needed is judged last,
 * once it is known if help or the version was asked for.
 */
#include "relay/relay_options.h"

#include <charconv>
#include <limits>

#include "relay/room_names.h"

namespace relay {

// The defaults and limits quoted here are plain text, so a change to a default or to a range
// checked below has to be repeated by hand.
const char* const usage =
    "usage: zorvane-relay --site DIR [--port PORT] [--bind ADDR] [--max-rooms N]\n"
    "                     [--max-rooms-per-address N] [--idle SECONDS] [--shard LABEL] [--behind-proxy]\n"
    "Serves the browser build's site from DIR and pairs two players in a room over WebSocket\n"
    "at /relay, passing the lockstep's messages between them.\n"
    "  --site DIR                  the site folder (index.html, page.js, zorvane.wasm, ...)\n"
    "  --port PORT                 the port to listen on (8000; 0 lets the system choose)\n"
    "  --bind ADDR                 the address to listen on (0.0.0.0; 127.0.0.1 behind a proxy)\n"
    "  --max-rooms N               rooms in all, waiting or paired (1000)\n"
    "  --max-rooms-per-address N   rooms made from one address at once (8)\n"
    "  --idle SECONDS              a room with no message either way is closed after this (300)\n"
    "  --shard LABEL               room names begin LABEL- ([a-z0-9], at most 16), for a proxy to route by\n"
    "  --behind-proxy              count rooms by the last X-Forwarded-For address, for a relay\n"
    "                              reached only through a reverse proxy\n"
    "  --help, --version\n";

namespace {

// Takes the entire string as a decimal number or refuses it: "80x" stops short of the end, "-1"
// and " 80" do not start with a digit, and a number too big for 64 bits gives an error code. `out`
// may already be changed when the result is false, as with "80x", which leaves 80.
bool whole(const std::string& v, std::uint64_t low, std::uint64_t high, std::uint64_t& out) {
    const char* end = v.data() + v.size();
    const auto [at, ec] = std::from_chars(v.data(), end, out);
    return ec == std::errc() && at == end && !v.empty() && out >= low && out <= high;
}

}  // namespace

bool parse_options(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") {
            o.help = true;
            continue;
        }
        if (a == "--version") {
            o.version = true;
            continue;
        }
        if (a == "--behind-proxy") {
            o.behind_proxy = true;
            continue;
        }
        // Keep this list in step with the chain below: a name added here without a branch there
        // would swallow its value and do nothing.
        const bool takes_value = a == "--site" || a == "--port" || a == "--bind" || a == "--max-rooms" ||
                                 a == "--max-rooms-per-address" || a == "--idle" || a == "--shard";
        if (!takes_value) {
            error = "unknown option \"" + a + "\" (see --help)";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        // Whatever comes next is the value, even if it looks like an option: "--site --help" names
        // a folder "--help". A repeated option overwrites the earlier value.
        const std::string& v = args[++i];
        std::uint64_t n = 0;
        if (a == "--site") {
            o.site = v;
        } else if (a == "--bind") {
            o.bind = v;
        } else if (a == "--port") {
            if (!whole(v, 0, 65535, n)) return error = "--port takes a number from 0 to 65535, not \"" + v + "\"", false;
            o.port = static_cast<std::uint16_t>(n);
        } else if (a == "--max-rooms") {
            if (!whole(v, 1, 1'000'000, n))
                return error = "--max-rooms takes a number from 1 to 1000000, not \"" + v + "\"", false;
            o.limits.max_rooms = n;
        } else if (a == "--max-rooms-per-address") {
            if (!whole(v, 1, 1'000'000, n))
                return error = "--max-rooms-per-address takes a number from 1 to 1000000, not \"" + v + "\"", false;
            o.limits.max_rooms_per_address = n;
        } else if (a == "--idle") {
            if (!whole(v, 1, 86'400, n))
                return error = "--idle takes seconds from 1 to 86400, not \"" + v + "\"", false;
            o.limits.idle = static_cast<Millis>(n) * 1000;
        } else if (a == "--shard") {
            if (!valid_shard(v))
                return error = "--shard takes 1 to 16 of a-z and 0-9, not \"" + v + "\"", false;
            o.shard = v;
        }
    }
    // Runs after the loop so that --help or --version lifts the need for a site wherever it
    // stands. A bad option elsewhere still fails, even next to --help.
    if (!o.help && !o.version && o.site.empty()) {
        error = "--site DIR is needed: the browser build's site folder (see --help)";
        return false;
    }
    return true;
}

}  // namespace relay
