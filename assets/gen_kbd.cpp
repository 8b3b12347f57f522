// Writes the default key bindings, zorvane.kbd: ten make codes of scan code set 1, player 1's
// five actions and then player 2's, each in the order turbo, turn left, turn right, charge, fire.
// Player 1 sits at the left of the keyboard, player 2 at the cursor keys.
//
// Usage: gen_kbd <output file>
#include <cstdint>
#include <cstdio>

namespace {

constexpr uint8_t key_w = 0x11, key_a = 0x1E, key_s = 0x1F, key_d = 0x20, key_left_shift = 0x2A;
constexpr uint8_t key_up = 0x48, key_left = 0x4B, key_right = 0x4D, key_down = 0x50, key_right_shift = 0x36;

constexpr uint8_t bindings[10] = {
    key_w,  key_a,    key_d,     key_s,    key_left_shift,   // player 1
    key_up, key_left, key_right, key_down, key_right_shift,  // player 2
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bindings, 1, sizeof bindings, f) == sizeof bindings;
    return std::fclose(f) == 0 && written ? 0 : 1;
}
