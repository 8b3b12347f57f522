#include "relay/upgrade_target.h"

namespace relay {

std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

Ask read_target(std::string_view target) {
    Ask ask;
    const auto q = target.find('?');
    if (q == std::string_view::npos || target.substr(0, q) != relay_path) return ask;
    const std::string_view query = target.substr(q + 1);
    if (query == "new") {
        ask.kind = Ask::Kind::new_room;
    } else if (query == anyone_query) {
        ask.kind = Ask::Kind::anyone;
    } else if (query.substr(0, 5) == "room=") {
        ask.kind = Ask::Kind::join;
        // Names are of characters a URL carries as they are, so nothing is decoded here: a name
        // that needed decoding names no room.
        ask.room = std::string(query.substr(5));
    } else if (query.substr(0, 6) == "watch=") {
        ask.kind = Ask::Kind::watch;
        ask.room = std::string(query.substr(6));
    }
    return ask;
}

}  // namespace relay
