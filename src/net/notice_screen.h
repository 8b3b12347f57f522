// A notice of the lockstep's own (the wait, a failure) as a screen a host shows: text mode, the
// lines white on black as notice_rows lays them out, with the colours of text mode at power-on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/host_link.h"

namespace net {

class NoticeScreen {
public:
    // The screen of `lines`, valid until the next; each one a version of its own, so that a host
    // that kept the last one shows it afresh.
    const pc::ScreenView& of(const std::vector<std::string>& lines);

private:
    std::vector<uint16_t> text_;
    std::vector<uint8_t> video_;
    std::vector<pc::RGB> dac_;
    pc::ScreenView view_{};
    uint64_t version_ = 0;
};

}  // namespace net
