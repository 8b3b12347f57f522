// The key help a player calls up with F1 in the window: each player's keys by name, as the
// program's bindings file holds them where the machine finds it on the drive (the keys
// controllers press, pad_layout.h), and the host's own keys. Drawn over the host's copy of the
// picture, never into video memory, so screenshots and recordings never hold it.
#pragma once

#include <string>
#include <vector>

#include "host/pad_keys.h"
#include "host/render.h"

namespace host {

// The help's lines for these players' keys; none when no player has a key (the program binds
// none, as the setup and the intro), and then there is no help: F1 stays the program's.
std::vector<std::string> key_help_lines(const PadKeyMap& keys);

// The lines over the picture, on the picture darkened behind them.
void draw_key_help(PixelFrame& frame, const std::vector<std::string>& lines);

}  // namespace host
