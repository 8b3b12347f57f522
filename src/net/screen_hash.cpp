#include "screen_hash.h"

#include <cstddef>

namespace net {

namespace {

constexpr uint64_t prime = 0x100000001B3ull;  // FNV-1a's 64-bit prime and offset, eight bytes a time
constexpr uint64_t offset = 0xCBF29CE484222325ull;

struct Hash {
    uint64_t h = offset;
    void word(uint64_t w) {
        h = (h ^ w) * prime;
        h ^= h >> 29;
    }
    void bytes(const uint8_t* p, std::size_t n) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w = 0;
            for (int b = 7; b >= 0; --b) w = (w << 8) | p[i + static_cast<std::size_t>(b)];
            word(w);
        }
        for (; i < n; ++i) word(p[i]);
    }
};

}  // namespace

uint64_t screen_hash(const pc::ScreenView& screen) {
    Hash h;
    h.word(screen.mode);
    if (screen.video) h.bytes(screen.video, 65536);
    if (screen.dac)
        for (int i = 0; i < 256; ++i)
            h.word(uint64_t{screen.dac[i].red} | uint64_t{screen.dac[i].green} << 8 | uint64_t{screen.dac[i].blue} << 16);
    if (screen.text)
        for (int i = 0; i < pc::text_columns * pc::text_rows; ++i) h.word(screen.text[i]);
    h.word(uint64_t{screen.cursor_row} << 8 | screen.cursor_column);
    return h.h;
}

}  // namespace net
