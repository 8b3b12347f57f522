/*
 * Builds the text of a finished room's line from its RoomEnded record, turning differences of
 * millisecond times into seconds.
 */
#include "relay/room_log.h"

#include <cstdio>

namespace relay {

namespace {

// Negative spans count as zero; 1500 gives "1.5 s".
std::string seconds(Millis ms) {
    char out[32];
    std::snprintf(out, sizeof out, "%.1f s", static_cast<double>(ms < 0 ? 0 : ms) / 1000.0);
    return out;
}

}  // namespace

std::string room_line(const RoomEnded& r, bool with_names) {
    std::string line = "zorvane-relay: room ended";
    if (with_names) line += " (" + r.name + " from " + r.address + ")";
    // A negative paired time means no second player came, so it must not enter the subtractions
    // below. Made at 1000, paired at 4000 and ended at 64000 reads "waited 3.0 s, paired 60.0 s".
    if (r.paired < 0) {
        line += ": waited " + seconds(r.ended - r.made) + ", never paired";
    } else {
        line += ": waited " + seconds(r.paired - r.made) + ", paired " + seconds(r.ended - r.paired) + ", " +
                std::to_string(r.bytes) + " bytes passed";
    }
    line += ", " + std::to_string(static_cast<int>(r.ending)) + " " + std::string(reason(r.ending));
    return line;
}

}  // namespace relay
