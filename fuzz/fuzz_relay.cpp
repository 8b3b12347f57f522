// The relay's rooms as the server drives them, in any order a network could bring: connections
// opening with any upgrade target (new, a room made earlier, any name, a wait for a stranger, a
// spectator of a room made earlier), messages of any kind and
// size, readers too slow, connections gone, time passing. Each event is one byte of kind and a
// few of its own; the first bytes set the bounds. Whatever comes, the rooms stay within them and
// every action is for a connection the relay still holds, in the way the protocol allows.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "relay/rooms.h"
#include "relay/site.h"
#include "relay/upgrade_target.h"

namespace {

void check(bool holds) {
    if (!holds) __builtin_trap();
}

using relay::Action;

struct Model {
    std::set<relay::Connection> live;            // opened and not ended
    std::map<relay::Connection, bool> paired;    // told "paired N"
    std::set<relay::Connection> watchers;        // fed their room's kept match
    std::vector<std::string> names;              // rooms made, to join later
};

void apply(Model& m, const relay::Rooms& rooms, const std::vector<Action>& actions, relay::Connection opening) {
    for (const Action& a : actions) {
        switch (a.kind) {
        case Action::Kind::text:
            if (a.text.rfind("room ", 0) == 0) {
                check(a.to == opening);
                m.names.push_back(a.text.substr(5));
                m.live.insert(a.to);
            } else if (a.text.rfind("watching ", 0) == 0) {
                // The count goes to those in the room, and to a spectator that has just come.
                check(m.live.count(a.to) || a.to == opening);
            } else if (a.text == "waiting") {
                // A stranger's wait is told no name to join.
                check(a.to == opening);
                m.live.insert(a.to);
            } else {
                check(a.text == "paired 1" || a.text == "paired 2");
                check(m.live.count(a.to) || a.to == opening);
                m.live.insert(a.to);
                m.paired[a.to] = true;
            }
            break;
        case Action::Kind::forward:
            check(a.from != a.to);
            check(m.live.count(a.to) && m.live.count(a.from));
            check(m.paired[a.to] && m.paired[a.from]);
            break;
        case Action::Kind::end:
            check(m.live.count(a.to) || a.to == opening);
            check(static_cast<int>(a.ending) >= 4000 && static_cast<int>(a.ending) <= 4099);
            m.live.erase(a.to);
            m.paired.erase(a.to);
            m.watchers.erase(a.to);
            break;
        case Action::Kind::feed: {
            // Only a spectator is fed, and what it is fed stays within the room's bound.
            check(m.live.count(a.to) || a.to == opening);
            m.live.insert(a.to);
            m.watchers.insert(a.to);
            const auto kept = rooms.kept_for(a.to);
            check(kept != nullptr && kept->size() <= rooms.limits().watch_bytes);
            break;
        }
        }
    }
    for (const relay::Connection w : m.watchers) check(!m.paired.count(w));
    check(rooms.watchers() == m.watchers.size());
    check(rooms.rooms() <= rooms.limits().max_rooms);
    check(rooms.connections() == m.live.size());
    check(rooms.connections() <= 2 * rooms.rooms() + rooms.watchers());
    check(rooms.watchers() <= rooms.rooms() * rooms.limits().max_watchers);
    check(rooms.watchers() <= rooms.limits().max_watchers_in_all);
    // The first two who ask are paired: never two waiting for a stranger at once.
    check(rooms.waiting_for_anyone() <= 1);
    check(rooms.waiting_for_anyone() <= rooms.waiting());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    relay::Limits limits;
    limits.max_rooms = 1 + in.byte() % 8;
    limits.rooms_per.address = 1 + in.byte() % 4;
    limits.idle = 1 + in.byte() * 10;
    limits.watch_bytes = 1024 + in.byte() * 512;
    limits.max_watchers = 1 + in.byte() % 4;
    limits.max_watchers_in_all = 1 + in.byte() % 8;
    int made = 0;
    relay::Rooms rooms(limits, [&made] { return "n" + std::to_string(made++ % 11); });
    Model m;
    relay::Millis now = 0;
    relay::Connection next = 1;
    while (!in.empty()) {
        const uint8_t kind = in.byte();
        switch (kind % 7) {
        case 0: {  // an upgrade target of the fuzzer's own
            const std::size_t n = in.byte() % 40;
            std::string target;
            for (std::size_t i = 0; i < n && !in.empty(); ++i) target.push_back(static_cast<char>(in.byte()));
            const relay::Connection c = next++;
            apply(m, rooms, rooms.opened(c, std::string(1, static_cast<char>('a' + kind / 7 % 3)),
                                         relay::read_target(target), now),
                  c);
            // The same bytes as a page request: at most a plain path inside the site.
            if (const auto path = relay::site_relative(target)) {
                check(path->find("/.") == std::string::npos);
                check(!path->empty() && path->front() != '/' && path->front() != '.');
            }
            break;
        }
        case 1: {  // a new room, a join of one made earlier, or a wait for a stranger
            const relay::Connection c = next++;
            relay::Ask ask{relay::Ask::Kind::new_room, {}};
            if ((kind >> 3) & 1 && !m.names.empty()) ask = {relay::Ask::Kind::join, m.names[in.byte() % m.names.size()]};
            if ((kind >> 6) & 1) ask = {relay::Ask::Kind::anyone, {}};
            if ((kind >> 7) & 1 && !m.names.empty()) ask = {relay::Ask::Kind::watch, m.names[in.byte() % m.names.size()]};
            apply(m, rooms, rooms.opened(c, std::string(1, static_cast<char>('a' + (kind >> 4) % 3)), ask, now), c);
            break;
        }
        case 2:
        case 3: {  // a message: from whom, of which kind, of what size
            const relay::Connection c = 1 + in.byte() % next;
            const bool text = (kind >> 3) & 1;
            std::size_t bytes = in.byte() | (in.byte() << 8);
            if ((kind >> 4) & 1) bytes <<= 4;
            apply(m, rooms, rooms.message(c, text, bytes, now), 0);
            break;
        }
        case 4: apply(m, rooms, rooms.too_slow(1 + in.byte() % next), 0); break;
        case 5: {
            const relay::Connection c = 1 + in.byte() % next;
            const std::vector<Action> out = rooms.gone(c);
            for (const Action& a : out) check(a.to != c);
            m.live.erase(c);
            m.paired.erase(c);
            m.watchers.erase(c);
            apply(m, rooms, out, 0);
            break;
        }
        case 6:
            now += in.byte() * 10;
            apply(m, rooms, rooms.tick(now), 0);
            break;
        }
        for (const char address : {'a', 'b', 'c'})
            check(rooms.rooms_from(std::string(1, address)) <= limits.rooms_per.address);
    }
    return 0;
}
