/*
 * Finds a host by name in a table of factories and makes a new one, so a further host needs only
 * its own row. Without ZRV_WITH_WINDOW the name "window" is as unknown as a misspelt one.
 */
#include "host/hosts.h"

#include "host/headless.h"
#ifdef ZRV_WITH_WINDOW
#include "host/window.h"
#endif

namespace host {

namespace {

struct HostRow {
    const char* name;
    std::unique_ptr<Host> (*make)();
};

const HostRow host_rows[] = {
#ifdef ZRV_WITH_WINDOW
    {"window", [] { return std::unique_ptr<Host>(std::make_unique<WindowHost>()); }},
#endif
    {"headless", [] { return std::unique_ptr<Host>(std::make_unique<HeadlessHost>()); }},
};

}  // namespace

std::unique_ptr<Host> make_host(const std::string& name) {
    for (const HostRow& row : host_rows)
        if (name == row.name) return row.make();
    return nullptr;
}

}  // namespace host
