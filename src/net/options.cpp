/*
 * Turns the lockstep's command-line options into a LockstepOptions. Each row pairs an option's
 * help with a handler that stores its value; a handler that refuses a value sets `error` and
 * returns false. Handlers see one option at a time, so rules about combinations sit in check(),
 * which looks at the filled struct and the names given.
 */
#include "net/options.h"

#include "host/quoted.h"

namespace net {

namespace {

using host::every_host;
using host::Options;
using Row = host::OptionRows<LockstepOptions>::Row;

const Row lockstep_rows[] = {
    {{"--host", "[PORT]", every_host, "play with another machine: wait for it to join\n(port 5170 by default; 0: one the system chooses)"},
     [](Options&, LockstepOptions& o, const std::string& v, std::string& error) {
         uint64_t n = 0;
         // An empty value passes and leaves `address` empty, which stands for the default port;
         // 65535 passes too, 65536 does not.
         if (!v.empty() && (!host::parse_count(v, n) || n > 65535)) {
             error = "--host takes a port from 0 to 65535, not " + host::quote(v);
             return false;
         }
         o.role = LockstepOptions::Role::listen;
         return o.address = v, true;
     }},
    {{"--join", "HOST[:PORT]", every_host, "play with another machine: join the one waiting there"},
     [](Options&, LockstepOptions& o, const std::string& v, std::string&) {
         o.role = LockstepOptions::Role::join;
         return o.address = v, true;
     }},
    {{"--room", "URL", every_host,
      "play with another machine through a relay: join the room of a\nlink http://HOST:PORT/?room=NAME (or https://), or make one with\nhttp://HOST:PORT/; watch a room's match with http://HOST:PORT/?watch=NAME"},
     [](Options&, LockstepOptions& o, const std::string& v, std::string&) {
         o.role = LockstepOptions::Role::room;
         return o.address = v, true;
     }},
    {{"--anyone", nullptr, every_host,
      "with --room and the relay's address: play whoever else asks the\nrelay for anyone, paired in the order they come"},
     [](Options&, LockstepOptions& o, const std::string&, std::string&) { return o.anyone = true; }},
    {{"--delay", "N", every_host, "with --host, or --room making a room (or --anyone, if this machine\nwaits first): copies between a key and the copy both machines\ndeliver it at (default 3)"},
     [](Options&, LockstepOptions& o, const std::string& v, std::string& error) {
         uint64_t n = 0;
         // The bound also keeps the narrowing cast below lossless.
         if (!host::parse_count(v, n) || n > 100) {
             error = "--delay takes a whole number of copies from 0 to 100, not " + host::quote(v);
             return false;
         }
         return o.delay = static_cast<unsigned>(n), true;
     }},
};

// `role` keeps only the last of --host, --join and --room handled, so clashes are looked for among
// the given names. A later rule overwrites an earlier one's line: with all three given, the --room
// line stands.
void check(const Options&, const LockstepOptions& o, const host::GivenOptions& given, std::string& error) {
    if (given.named("--host") && given.named("--join"))
        error = "--host and --join do not go together: one machine waits, the other joins";
    if ((given.named("--host") || given.named("--join")) && given.named("--room"))
        error = "--room does not go with --host or --join: the relay stands between the machines";
    // Asks whether a delay was given, not its value: --delay 0 with --join is refused too. A room
    // passes, since this machine may be the side that waits.
    if (o.delay && (o.role == LockstepOptions::Role::none || o.role == LockstepOptions::Role::join))
        error = "--delay is the host's to choose: it needs --host";
    if (o.anyone && o.role != LockstepOptions::Role::room)
        error = "--anyone needs --room with the relay's address, as in --room http://HOST:PORT/ --anyone";

}

}  // namespace

host::OptionRows<LockstepOptions> lockstep_option_rows(LockstepOptions& into) {
    return host::OptionRows<LockstepOptions>(lockstep_rows, into, check);
}

}  // namespace net
