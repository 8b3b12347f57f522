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
    std::unique_ptr<Host> (*make)();
};

const HostRow host_rows[] = {
#ifdef ZRV_WITH_WINDOW
    {"window", [] { return std::unique_ptr<Host>(std::make_unique<host::WindowHost>()); }},
#endif
    {"headless", [] { return std::unique_ptr<Host>(std::make_unique<host::HeadlessHost>()); }},
};

}  // namespace

std::unique_ptr<Host> make_host(const std::string& name) {
    for (const HostRow& row : host_rows)
        if (name == row.name) return row.make();
    return nullptr;
}

}  // namespace app
