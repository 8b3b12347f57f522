// What a player's hands hold on its seat's five keys, from one screen until the next.
#pragma once

namespace computer {

struct Hands {
    bool turbo = false, left = false, right = false, charge = false, fire = false;
    bool operator==(const Hands&) const = default;
};

}  // namespace computer
