/*
 * Turns one NAME=SECONDS setting into whole milliseconds in the matching field, and leaves the
 * bounds as they were when the name or the value is refused.
 */
#include "relay/bounds.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace relay {

bool set_bound(ConnectionBounds& b, std::string_view setting, std::string& error) {
    const std::array<std::pair<std::string_view, Millis*>, 6> names{{
        {"first-byte", &b.first_byte},
        {"request", &b.request},
        {"response", &b.response},
        {"handshake", &b.handshake},
        {"silence", &b.silence},
        {"closing", &b.closing},
    }};
    const auto eq = setting.find('=');
    const std::string_view name = setting.substr(0, eq);
    for (const auto& [known, field] : names) {
        if (name != known) continue;
        // With no '=' the whole setting is the name and the value is empty, so a bare "request"
        // gets the message about seconds, not the one about names.
        const std::string_view v = eq == std::string_view::npos ? std::string_view() : setting.substr(eq + 1);
        double seconds = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds, std::chars_format::fixed);
        // The end check refuses "5s" and "1e3" (fixed notation stops at the e). The range is
        // written negated so that NaN fails it too. A value such as 0.25 passes and is stored as
        // 250.
        if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !(seconds >= 0.01 && seconds <= 3600)) {
            error = "--bound " + std::string(name) + "= takes seconds from 0.01 to 3600, not \"" + std::string(v) + "\"";
            return false;
        }
        *field = static_cast<Millis>(std::llround(seconds * 1000));
        return true;
    }
    error = "--bound takes first-byte, request, response, handshake, silence or closing=SECONDS, not \"" +
            std::string(setting) + "\"";
    return false;
}

}  // namespace relay
