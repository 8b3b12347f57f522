// The host's key-script parser on arbitrary text, and the key names it knows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/keyscript.h"
#include "host/set_one_keys.h"

namespace {

// What the headless host relies on in a script it was handed.
void check_events(const std::vector<host::KeyEvent>& events) {
    int line = 0;
    std::optional<double> last[3];
    for (const host::KeyEvent& e : events) {
        if (e.line <= line) __builtin_trap();
        line = e.line;
        if (e.bytes.empty() || e.bytes.size() > 2) __builtin_trap();
        if (e.bytes.size() == 2 && e.bytes[0] != 0xE0) __builtin_trap();
        if (!(e.stamp.value >= 0)) __builtin_trap();
        std::optional<double>& before = last[e.stamp.kind];
        if (before && e.stamp.value < *before) __builtin_trap();
        before = e.stamp.value;
    }
}

// A name that is known leads to a code whose own name leads back to the same code.
void check_name(const std::string& name) {
    uint8_t code = 0;
    bool extended = false;
    if (!host::key_by_name(name, code, extended)) return;
    const std::string canonical = host::key_name(code, extended);
    uint8_t again = 0;
    bool extended_again = false;
    if (canonical.empty() || !host::key_by_name(canonical, again, extended_again)) __builtin_trap();
    if (again != code || extended_again != extended) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<host::KeyEvent> events;
    std::string error;
    if (host::parse_key_script(text, events, error)) {
        check_events(events);
    } else {
        if (error.rfind("line ", 0) != 0 || !events.empty()) __builtin_trap();
    }
    check_name(text);
    return 0;
}
