/*
 * Writes a snapshot of the relay's counts as one text for Prometheus to read. Each metric is a
 * family (its help and type lines) followed at once by its samples, all under the same name.
 * Figures that are plain fields are written as they stand, while the two kept in maps are looked
 * up by a fixed list of labels, so the output has the same lines whatever has happened so far.
 * Nothing is changed or reset by writing it.
 */
#include "relay/metrics.h"

#include "relay/close_codes.h"


namespace relay {

namespace {

// Must come once per metric and before its samples, since the format ties the two header lines to
// the samples by name. The help text is written unescaped, so it must hold no line break or
// backslash.
void family(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

// The labels come ready-made, quotes included, and are not escaped here: the label text
// state="waiting" with the value 3 ends the line in {state="waiting"} 3. Empty labels leave the
// braces out.
void sample(std::string& out, std::string_view name, std::string_view labels, std::uint64_t value) {
    out += name;
    if (!labels.empty()) {
        out += '{';
        out += labels;
        out += '}';
    }
    out += ' ';
    out += std::to_string(value);
    out += '\n';
}

}  // namespace

std::string metrics_text(const Metrics& m) {
    std::string out;
    family(out, "zorvane_relay_rooms", "gauge", "Rooms open, by whether their second player has come.");
    sample(out, "zorvane_relay_rooms", "state=\"waiting\"", m.rooms_waiting);
    sample(out, "zorvane_relay_rooms", "state=\"paired\"", m.rooms_paired);
    family(out, "zorvane_relay_waiting_for_anyone", "gauge",
           "Players waiting for a stranger (of the rooms waiting), paired with the next who asks.");
    sample(out, "zorvane_relay_waiting_for_anyone", "", m.waiting_for_anyone);
    family(out, "zorvane_relay_connections", "gauge",
           "Connections open: loose (page requests, upgrades, closings) or with a seat in a room.");
    sample(out, "zorvane_relay_connections", "state=\"loose\"", m.connections_loose);
    sample(out, "zorvane_relay_connections", "state=\"in_room\"", m.connections_in_rooms);
    family(out, "zorvane_relay_watchers", "gauge", "Spectators watching a room (of the connections in rooms).");
    sample(out, "zorvane_relay_watchers", "", m.watchers);
    family(out, "zorvane_relay_kept_bytes", "gauge",
           "Bytes the rooms keep of their matches for spectators to catch up, and those still being sent.");
    sample(out, "zorvane_relay_kept_bytes", "", m.kept_bytes);
    family(out, "zorvane_relay_rooms_made_total", "counter", "Rooms made since the relay started.");
    sample(out, "zorvane_relay_rooms_made_total", "", m.rooms_made);
    family(out, "zorvane_relay_closes_total", "counter",
           "WebSocket connections the relay closed, by close code (4001 to 4004 are refusals).");
    // Every code appears from the start, so that a rate over any window has both its ends.
    for (std::uint16_t code = 4001; code <= last_close_code; ++code) {
        // A code with no count yet is written as 0. Codes outside the loop's range are not written
        // even if the map holds them, so a new Ending also needs last_close_code raised.
        const auto it = m.closes.find(code);
        sample(out, "zorvane_relay_closes_total", "code=\"" + std::to_string(code) + "\"",
               it == m.closes.end() ? 0 : it->second);
    }
    family(out, "zorvane_relay_refused_total", "counter",
           "Connections turned away before they became a WebSocket or were served (or closed to make room for a newer one), by why.");
    // The labels are listed by hand: a new constant in the refusal namespace shows up at /metrics
    // only once it is added here too.
    for (const std::string_view why : {refusal::pool_full, refusal::address_full, refusal::origin,
                                       refusal::head_too_large, refusal::no_descriptors}) {
        // The map compares with std::less<>, so a string_view is looked up without building a
        // string.
        const auto it = m.refused.find(why);
        sample(out, "zorvane_relay_refused_total", "reason=\"" + std::string(why) + "\"",
               it == m.refused.end() ? 0 : it->second);
    }
    family(out, "zorvane_relay_passed_bytes_total", "counter",
           "Bytes of the players' binary messages passed from one to the other.");
    sample(out, "zorvane_relay_passed_bytes_total", "", m.bytes_passed);
    // A gauge because it is a maximum and not a running sum, so a rate over it would mean nothing.
    family(out, "zorvane_relay_send_queue_high_water_bytes", "gauge",
           "The most bytes that have waited at once to be sent to one client.");
    sample(out, "zorvane_relay_send_queue_high_water_bytes", "", m.send_queue_high_water);
    return out;
}

}  // namespace relay
