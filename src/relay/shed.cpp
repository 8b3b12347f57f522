#include "relay/shed.h"

#include <tuple>

namespace relay {

std::optional<std::uint64_t> connection_to_shed(const std::vector<AwaitingHead>& awaiting) {
    const AwaitingHead* pick = nullptr;
    for (const AwaitingHead& a : awaiting) {
        // Silent first, then the oldest; the id settles a tie the same way every time.
        if (!pick || std::tie(a.spoke, a.since, a.id) < std::tie(pick->spoke, pick->since, pick->id)) pick = &a;
    }
    if (!pick) return std::nullopt;
    return pick->id;
}

}  // namespace relay
