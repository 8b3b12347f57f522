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
    // How it tells a player of an error when the program never came to show anything; none:
    // its standard error is where its user looks.
    void (*tell)(const std::string& title, const std::string& line);
};

const HostRow host_rows[] = {
#ifdef ZRV_WITH_WINDOW
    {"window", [](const AllOptions& o) { return std::unique_ptr<Host>(std::make_unique<host::WindowHost>(o.window)); },
     host::show_error_box},
#endif
    {"headless", [](const AllOptions& o) { return std::unique_ptr<Host>(std::make_unique<host::HeadlessHost>(o.headless)); },
     nullptr},
};

}  // namespace

void tell_error(const std::string& name, const std::string& title, const std::string& line) {
    for (const HostRow& row : host_rows)
        if (name == row.name && row.tell) row.tell(title, line);
}

std::unique_ptr<Host> make_host(const std::string& name, const AllOptions& options) {
    for (const HostRow& row : host_rows)
        if (name == row.name) return row.make(options);
    return nullptr;
}

}  // namespace app
