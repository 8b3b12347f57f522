// Reading the status panel of a match frame in a screenshot.
#pragma once

#include <string>

#include "png_read.h"

// A player's ship icon: the ship turned to its heading, 60x60 at (220, 20) for player 1 and at
// (220, 120) for player 2.
inline std::string icon(const Shot& s, int top = 20) {
    std::string out;
    for (int y = top; y < top + 60; ++y)
        for (int x = 220; x < 280; ++x) out += static_cast<char>(s.at(x, y));
    return out;
}
