/*
 * Binds four option sections to one AllOptions, so that a single parse fills them all and the help
 * text comes from the same rows.
 */
#include "app/option_table.h"

namespace app {

namespace {

// The sections in the order --help lists their rows within each heading.
struct Table {
    host::OptionRows<host::WindowOptions> window;
    host::OptionRows<host::HeadlessOptions> headless;
    host::OptionRows<host::Options> run;
    host::OptionRows<net::LockstepOptions> lockstep;
    // These point at the table's own members, so a copied Table would still point into the one it
    // came from.
    host::OptionSection* sections[4] = {&window, &headless, &run, &lockstep};

    explicit Table(AllOptions& o)
        : window(host::window_option_rows(o.window)), headless(host::headless_option_rows(o.headless)),
          run(host::run_option_rows(o.run)), lockstep(net::lockstep_option_rows(o.lockstep)) {}
};

}  // namespace

Parsed parse_options(int argc, const char* const* argv) {
    Parsed p;
    Table table(p.options);
    const host::ParseResult r = host::parse_options(argc, argv, p.options.run, table.sections);
    p.error = r.error;
    p.help = r.help;
    p.version = r.version;
    return p;
}

std::string usage(const std::string& program) {
    // Only gives the rows something to bind to; nothing is parsed into it.
    AllOptions unused;
    Table table(unused);
    return host::usage(program, table.sections);
}

}  // namespace app
