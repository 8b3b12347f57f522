/*
 * Hashes a screen into 64 bits by dealing 8-byte words in turn to four lanes and folding the lanes
 * together at the end. The position in that turn carries over from one part of the screen to the
 * next, so the order of the parts is part of the result, and both machines must use the same.
 */
#include "net/screen_hash.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace net {

namespace {

constexpr uint64_t prime = 0x100000001B3ull;  // FNV-1a's 64-bit prime and offset
constexpr uint64_t offset = 0xCBF29CE484222325ull;
constexpr int lanes = 4;  // independent, so that the multiplications overlap

uint64_t mix(uint64_t h, uint64_t w) {
    h = (h ^ w) * prime;
    // A multiplication carries only upwards, so the shift brings high bits back down to the low
    // ones.
    return h ^ (h >> 29);
}

uint64_t word_at(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) {
        uint64_t le = 0;
        // Starts from p[7], so that p[0] ends as the low byte, as a little-endian load gives.
        for (int b = 7; b >= 0; --b) le = (le << 8) | p[b];
        w = le;
    }
    return w;
}

struct Hash {
    uint64_t lane[lanes] = {offset, offset ^ 1, offset ^ 2, offset ^ 3};
    int next = 0;
    void word(uint64_t w) {
        lane[next] = mix(lane[next], w);
        next = (next + 1) % lanes;
    }
    void bytes(const uint8_t* p, std::size_t n) {
        std::size_t i = 0;
        // Brings the turn back to lane 0, so that the wide loop gives the same hash as single
        // words would. After the mode word, three words go to lanes 1, 2 and 3 first.
        for (; next != 0 && i + 8 <= n; i += 8) word(word_at(p + i));
        // In locals, so that the lanes stay in registers.
        static_assert(lanes == 4);
        uint64_t a = lane[0], b = lane[1], c = lane[2], d = lane[3];
        for (; i + 8 * lanes <= n; i += 8 * lanes) {
            a = mix(a, word_at(p + i));
            b = mix(b, word_at(p + i + 8));
            c = mix(c, word_at(p + i + 16));
            d = mix(d, word_at(p + i + 24));
        }
        lane[0] = a, lane[1] = b, lane[2] = c, lane[3] = d;
        for (; i + 8 <= n; i += 8) word(word_at(p + i));
        // Each leftover byte counts as a whole word of its own.
        for (; i < n; ++i) word(p[i]);
    }
    uint64_t value() const {
        uint64_t h = offset;
        for (const uint64_t l : lane) h = mix(h, l);
        return h;
    }
};

}  // namespace

uint64_t screen_hash(const pc::ScreenView& screen) {
    Hash h;
    h.word(screen.mode);
    if (screen.video) h.bytes(screen.video, 65536);
    static_assert(sizeof(pc::RGB) == 3, "the DAC is read as bytes");
    if (screen.dac) h.bytes(reinterpret_cast<const uint8_t*>(screen.dac), 256 * sizeof(pc::RGB));
    if (screen.text) {
        std::array<uint8_t, 2 * pc::text_columns * pc::text_rows> cells;
        for (std::size_t i = 0; i < cells.size() / 2; ++i) {
            cells[2 * i] = static_cast<uint8_t>(screen.text[i]);
            cells[2 * i + 1] = static_cast<uint8_t>(screen.text[i] >> 8);
        }
        h.bytes(cells.data(), cells.size());
    }
    // Row 2, column 5 gives 0x205.
    h.word(uint64_t{screen.cursor_row} << 8 | screen.cursor_column);
    return h.value();
}

}  // namespace net
