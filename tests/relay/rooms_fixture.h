// The rooms as pure code for a test: names from a counter, and what an event leads to as one
// line to compare.
#pragma once

#include <string>
#include <vector>

#include "relay/rooms.h"

namespace rooms_fixture {

struct Fixture {
    explicit Fixture(relay::Limits l = {}) : rooms(l, [this] { return "r" + std::to_string(++made); }) {}
    int made = 0;
    relay::Rooms rooms;
};

inline std::string show(const std::vector<relay::Action>& actions) {
    using K = relay::Action::Kind;
    std::string s;
    for (const relay::Action& a : actions) {
        if (!s.empty()) s += "; ";
        switch (a.kind) {
        case K::text: s += std::to_string(a.to) + " <- \"" + a.text + "\""; break;
        case K::forward: s += std::to_string(a.from) + " -> " + std::to_string(a.to); break;
        case K::end: s += std::to_string(a.to) + " ends " + std::to_string(static_cast<int>(a.ending)); break;
        case K::feed: s += std::to_string(a.to) + " fed"; break;
        }
    }
    return s;
}

}  // namespace rooms_fixture
