// A screen that differs, for a test build of a program only: linked with
// -Wl,--wrap=_ZN2pc10video_copyEtPKhm (pc::video_copy), the program's copies to video memory
// come here, and the programs of the run folder know nothing of it.
//
// ZRV_SCREEN_DIFFERS_FROM=N: from the N-th whole-screen copy on (counted from 1), each whole-screen
// copy leaves the top row of the screen inverted, so that this machine shows what another
// machine running the same program on the same keys does not. Without it every copy is made
// as it is.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/pc.h"

extern "C" {
void __real__ZN2pc10video_copyEtPKhm(uint16_t offset, const uint8_t* source, std::size_t count);
void __wrap__ZN2pc10video_copyEtPKhm(uint16_t offset, const uint8_t* source, std::size_t count);
}

namespace {

uint64_t differs_from() {
    static const uint64_t chosen = [] {
        const char* text = std::getenv("ZRV_SCREEN_DIFFERS_FROM");
        if (!text) return uint64_t{0};
        char* end = nullptr;
        const unsigned long long n = std::strtoull(text, &end, 10);
        if (end == text || *end || n == 0) {
            std::fprintf(stderr, "ZRV_SCREEN_DIFFERS_FROM: not a copy counted from 1: %s\n", text);
            std::exit(2);
        }
        return static_cast<uint64_t>(n);
    }();
    return chosen;
}

constexpr std::size_t row = 320;

}  // namespace

void __wrap__ZN2pc10video_copyEtPKhm(uint16_t offset, const uint8_t* source, std::size_t count) {
    static uint64_t copies = 0;
    const bool whole_screen = offset == 0 && count == pc::screen_bytes;
    if (whole_screen && differs_from() != 0 && ++copies >= differs_from()) {
        static uint8_t changed[pc::screen_bytes];
        std::memcpy(changed, source, count);
        for (std::size_t i = 0; i < row; ++i) changed[i] = static_cast<uint8_t>(~changed[i]);
        __real__ZN2pc10video_copyEtPKhm(offset, changed, count);
        return;
    }
    __real__ZN2pc10video_copyEtPKhm(offset, source, count);
}
