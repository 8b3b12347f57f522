/*
 * Looks a host up by name in a table whose rows each build one from their own section of the
 * options.
 */
#include "app/hosts.h"

#include "host/headless/headless.h"
#ifdef ZRV_WITH_WINDOW
#include "host/window/window.h"
#endif

namespace app {

using host::Host;

namespace {

struct HostRow {
    const char* name;
    std::unique_ptr<Host> (*make)(const AllOptions&);
};

// Without ZRV_WITH_WINDOW the table has no "window" row, so that name gets nullptr from make_host
// like an unknown one.
const HostRow host_rows[] = {
#ifdef ZRV_WITH_WINDOW
    {"window", [](const AllOptions& o) { return std::unique_ptr<Host>(std::make_unique<host::WindowHost>(o.window)); }},
#endif
    {"headless", [](const AllOptions& o) { return std::unique_ptr<Host>(std::make_unique<host::HeadlessHost>(o.headless)); }},
};

}  // namespace

std::unique_ptr<Host> make_host(const std::string& name, const AllOptions& options) {
    for (const HostRow& row : host_rows)
        if (name == row.name) return row.make(options);
    return nullptr;
}

}  // namespace app
