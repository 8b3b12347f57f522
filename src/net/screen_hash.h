// What two machines compare at every round: a hash of what there is to show, the same on every
// build and processor (bytes are taken in a fixed order, words low byte first).
#pragma once

#include <cstdint>

#include "pc/host_link.h"

namespace net {

// The mode, video memory, the DAC and the text screen with its cursor.
uint64_t screen_hash(const pc::ScreenView& screen);

}  // namespace net
