/*
 * Reads the command line into Options, one argument at a time, and stops at the first one it
 * cannot accept with a single line in the error text. Flags are handled first; every other option
 * takes the next argument as its value, which is checked before it is stored. Options that only
 * set a count between 1 and 1000000 share a table, and the rest have a branch each. On failure the
 * options read before the bad one stay set, so the caller must not use the result.
 */
#include "relay/relay_options.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "relay/room_names.h"

namespace relay {

// The defaults in parentheses are plain text: a changed default in ConnectionBounds, PrefixBounds
// or the room limits must be changed here by hand as well.
const char* const usage =
    "usage: zorvane-relay --site DIR [--port PORT] [--bind ADDR] [--max-rooms N] [--max-rooms-per-address N]\n"
    "                     [--idle SECONDS] [--waiting SECONDS] [--shard LABEL] [--trusted-proxy ADDR]...\n"
    "                     [--allow-origin ORIGIN]... [--metrics [ADDR:]PORT] [--threads N] [OTHER BOUNDS]\n"
    "Serves the browser build's site from DIR and pairs two players in a room over WebSocket\n"
    "at /relay, passing the lockstep's messages between them; /relay?any pairs strangers in the\n"
    "order they ask, and a GET of /relay?any says how many wait; /relay?watch=NAME watches a room.\n"
    "  --site DIR                  the site folder (index.html, page.js, zorvane.wasm, ...); when it\n"
    "                              is absent, the rooms only, and a page that says where to get the site\n"
    "  --port PORT                 the port to listen on (8000; 0 lets the system choose)\n"
    "  --bind ADDR                 the address to listen on (0.0.0.0; 127.0.0.1 behind a proxy; :: for IPv6)\n"
    "  --max-rooms N               rooms in all, waiting or paired (1000)\n"
    "  --max-rooms-per-address N   rooms made from one address (an IPv6 /64) at once (8); a wait for\n"
    "                              a stranger makes one (4003 past these, 4004 past --max-rooms)\n"
    "  --max-rooms-per-24 N        ... from one IPv4 /24 (32)\n"
    "  --max-rooms-per-56 N        ... from one IPv6 /56 (32)\n"
    "  --max-rooms-per-48 N        ... from one IPv6 /48 (64)\n"
    "  --idle SECONDS              a room with no message either way is closed after this (300)\n"
    "  --waiting SECONDS           a room whose second player has not come is closed after this (120),\n"
    "                              and a wait for a stranger that nobody answered\n"
    "  --watch-bytes N             what a room keeps of its match for spectators to catch up (33554432,\n"
    "                              about 1.5 hours of a match); past it nobody more watches (4014)\n"
    "  --watch-bytes-in-all N      ... by all rooms at once (2147483648); a room whose match grows past\n"
    "                              it can no longer be watched either\n"
    "  --max-watchers N            spectators of one room at once (16; 4012 past it)\n"
    "  --max-watchers-in-all N     spectators of all rooms at once (4096; 4013 past it)\n"
    "  --max-loose N               connections not in a room (page requests, upgrades, closings) (512)\n"
    "  --max-loose-per-address N   ... from one address, an IPv6 /64 (48)\n"
    "  --max-loose-per-prefix N    ... from one IPv4 /24, IPv6 /56 or /48 (128)\n"
    "  --bound NAME=SECONDS        first-byte (3), request (10), response (60), handshake (5),\n"
    "                              silence (4) or closing (5): see the protocol's bounds\n"
    "  --shard LABEL               room names begin LABEL- ([a-z0-9], at most 16), for a proxy to route by\n"
    "  --trusted-proxy ADDR[/BITS] a proxy whose forwarding header names the client (more than once);\n"
    "                              the client is the right-most entry that is no trusted proxy\n"
    "  --behind-proxy              the same for 127.0.0.1 and ::1, a proxy on this machine\n"
    "  --forwarded-header NAME     the header the proxies set: X-Forwarded-For (the default) or Forwarded\n"
    "  --allow-origin ORIGIN       pages of ORIGIN (https://host[:port], or * for any) may open rooms too\n"
    "                              (more than once); by default only the relay's own pages and programs\n"
    "  --metrics [ADDR:]PORT       /metrics and /healthz on an address of their own (ADDR 127.0.0.1)\n"
    "  --threads N                 threads, each with its rooms (1 to 256; the cores it may run on)\n"
    "  --log-names                 each room's line on stderr names the room and its maker's address\n"
    "  --help, --version\n";

namespace {

// Accepts a decimal number only when it fills the whole text: "12x" stops short of the end, and
// "-1", "+5" and " 5" do not parse at all. A number too large for 64 bits is refused through the
// error code, not wrapped. The output may already hold a number that is out of range (70000 for a
// port), so callers use it only after true.
bool whole(const std::string& v, std::uint64_t low, std::uint64_t high, std::uint64_t& out) {
    const char* end = v.data() + v.size();
    const auto [at, ec] = std::from_chars(v.data(), end, out);
    return ec == std::errc() && at == end && !v.empty() && out >= low && out <= high;
}

// Takes its arguments by value because it lowers both in place. Only A to Z are folded, whatever
// the locale.
bool lower_equal(std::string a, std::string b) {
    for (std::string* s : {&a, &b})
        std::transform(s->begin(), s->end(), s->begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; });
    return a == b;
}

}  // namespace

// Given twice, an option that sets one value keeps the last, while --trusted-proxy and
// --allow-origin add to their lists. The address for --bind and the folder for --site are stored
// unchecked; main looks at them afterwards.
bool parse_options(const std::vector<std::string>& args, Options& o, std::string& error) {
    // Pointers into the caller's Options, so a match below writes straight to the field. A new
    // option with the same range needs only a line here and one in the usage text.
    const std::pair<const char*, std::size_t*> counts[] = {
        {"--max-rooms-per-address", &o.limits.rooms_per.address},
        {"--max-rooms-per-24", &o.limits.rooms_per.v4_24},
        {"--max-rooms-per-56", &o.limits.rooms_per.v6_56},
        {"--max-rooms-per-48", &o.limits.rooms_per.v6_48},
        {"--max-loose", &o.bounds.loose_connections},
        {"--max-loose-per-address", &o.bounds.loose_per.address},
        {"--max-watchers", &o.limits.max_watchers},
        {"--max-watchers-in-all", &o.limits.max_watchers_in_all},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Sets a flag and reads on, so a bad option after --help is still reported as an error.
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
            // Both texts are constants that parse as addresses, so the results are used without a
            // check. They join the same list as --trusted-proxy, and the two options can be
            // combined.
            o.trusted_proxies.push_back(*parse_prefix("127.0.0.1"));
            o.trusted_proxies.push_back(*parse_prefix("::1"));
            continue;
        }
        if (a == "--log-names") {
            o.log_names = true;
            continue;
        }
        // An option with a branch of its own below must also be named here, or it is turned away
        // as unknown before its branch is reached. Names are compared whole, so "--port=80" is
        // unknown; the value has to be the next argument.
        bool takes_value = a == "--site" || a == "--port" || a == "--bind" || a == "--max-rooms" || a == "--idle" ||
                           a == "--waiting" || a == "--shard" || a == "--max-loose-per-prefix" || a == "--bound" ||
                           a == "--trusted-proxy" || a == "--forwarded-header" || a == "--allow-origin" ||
                           a == "--metrics" || a == "--threads" || a == "--watch-bytes" || a == "--watch-bytes-in-all";
        for (const auto& [name, field] : counts) takes_value = takes_value || a == name;
        if (!takes_value) {
            error = "unknown option \"" + a + "\" (see --help)";
            return false;
        }
        // Checked before the index moves on, so an option at the very end gets a message instead
        // of a read past the arguments.
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return false;
        }
        // Moves the loop on as well, so the value is not read again as an option. Whatever comes
        // next is taken, even if it begins with dashes.
        const std::string& v = args[++i];
        std::uint64_t n = 0;
        if (a == "--site") {
            o.site = v;
        } else if (a == "--bind") {
            o.bind = v;
        } else if (a == "--port") {
            // The assignment binds tighter than the comma, so this stores the message and then
            // returns false; the branches below use the same form. The upper limit also makes the
            // narrowing to 16 bits exact.
            if (!whole(v, 0, 65535, n)) return error = "--port takes a number from 0 to 65535, not \"" + v + "\"", false;
            o.port = static_cast<std::uint16_t>(n);
        } else if (a == "--max-rooms") {
            if (!whole(v, 1, 1'000'000, n))
                return error = "--max-rooms takes a number from 1 to 1000000, not \"" + v + "\"", false;
            o.limits.max_rooms = n;
        } else if (a == "--threads") {
            // Zero is refused because main reads a thread count of 0 as "not told" and then goes
            // by the cores. The limit comes from max_threads but the message spells out 256, so
            // the two must agree.
            if (!whole(v, 1, max_threads, n))
                return error = "--threads takes a number from 1 to 256, not \"" + v + "\"", false;
            o.threads = n;
        } else if (a == "--watch-bytes" || a == "--watch-bytes-in-all") {
            // The 64-bit type comes before the shift, since shifting a plain int by 40 is
            // undefined. The limit is the 1099511627776 the message names.
            if (!whole(v, 1024, std::uint64_t{1} << 40, n))
                return error = a + " takes a number of bytes from 1024 to 1099511627776, not \"" + v + "\"", false;
            (a == "--watch-bytes" ? o.limits.watch_bytes : o.limits.watch_bytes_in_all) = n;
        } else if (a == "--max-loose-per-prefix") {
            if (!whole(v, 1, 1'000'000, n))
                return error = a + " takes a number from 1 to 1000000, not \"" + v + "\"", false;
            // One value for three widths, which is why this option is not in the table of single
            // counts. The bound for one address is left alone.
            o.bounds.loose_per.v4_24 = o.bounds.loose_per.v6_56 = o.bounds.loose_per.v6_48 = n;
        } else if (a == "--idle" || a == "--waiting") {
            // Given in whole seconds and kept in milliseconds: 300 becomes 300000, and the
            // longest, a day, 86400000.
            if (!whole(v, 1, 86'400, n)) return error = a + " takes seconds from 1 to 86400, not \"" + v + "\"", false;
            (a == "--idle" ? o.limits.idle : o.limits.waiting) = static_cast<Millis>(n) * 1000;
        } else if (a == "--shard") {
            if (!valid_shard(v))
                return error = "--shard takes 1 to 16 of a-z and 0-9, not \"" + v + "\"", false;
            o.shard = v;
        } else if (a == "--bound") {
            // set_bound writes its own message, which names the bound at fault, so nothing is
            // added here.
            if (!set_bound(o.bounds, v, error)) return false;
        } else if (a == "--trusted-proxy") {
            const auto p = parse_prefix(v);
            if (!p) return error = "--trusted-proxy takes an IP address or ADDR/BITS, not \"" + v + "\"", false;
            o.trusted_proxies.push_back(*p);
        } else if (a == "--forwarded-header") {
            // Header names have no case in HTTP, so "x-forwarded-for" is taken as well.
            if (lower_equal(v, "X-Forwarded-For"))
                o.forwarded_header = ForwardedHeader::x_forwarded_for;
            else if (lower_equal(v, "Forwarded"))
                o.forwarded_header = ForwardedHeader::forwarded;
            else
                return error = "--forwarded-header takes X-Forwarded-For or Forwarded, not \"" + v + "\"", false;
        } else if (a == "--allow-origin") {
            // The scheme must be in lower case here, although origin_allowed later compares the
            // rest without regard to case.
            const bool scheme = v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
            if (v != "*" && (!scheme || v.find('/', v.find("//") + 2) != std::string::npos))
                return error = "--allow-origin takes http(s)://HOST[:PORT] or *, not \"" + v + "\"", false;
            o.allowed_origins.push_back(v);
        } else if (a == "--metrics") {
            // The last colon parts address from port, so IPv6 works with or without brackets:
            // "[::1]:9100" and "::1:9100" both give ::1 and 9100. A plain "9100" has no colon and
            // is the port alone, on 127.0.0.1.
            const auto colon = v.rfind(':');
            std::string address = colon == std::string::npos ? "127.0.0.1" : v.substr(0, colon);
            if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
                address = address.substr(1, address.size() - 2);
            const std::string port = colon == std::string::npos ? v : v.substr(colon + 1);
            // Both parts are checked before either is stored, and the address is kept without its
            // brackets.
            if (!parse_ip(address) || !whole(port, 0, 65535, n))
                return error = "--metrics takes [ADDR:]PORT, not \"" + v + "\"", false;
            o.metrics_address = address;
            o.metrics_port = static_cast<std::uint16_t>(n);
        } else {
            // Reached only by names from the table, since all others that take a value have a
            // branch above. Zero is refused, so none of these bounds can be set to nothing.
            for (const auto& [name, field] : counts) {
                if (a != name) continue;
                if (!whole(v, 1, 1'000'000, n))
                    return error = a + " takes a number from 1 to 1000000, not \"" + v + "\"", false;
                *field = n;
            }
        }
    }
    // Checked after the loop because options come in any order. --help and --version need no site,
    // as main prints their text and returns before it looks at the folder.
    if (!o.help && !o.version && o.site.empty()) {
        error = "--site DIR is needed: the browser build's site folder (see --help)";
        return false;
    }
    return true;
}

}  // namespace relay
