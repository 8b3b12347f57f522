// Writes the default key bindings, zorvane.kbd, as the setup program would have written them.
//
// Usage: gen_kbd <output file>
#include <cstdio>

#include "kb/bindings.h"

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
    const auto& bindings = kb::default_bindings;
    const bool written = std::fwrite(bindings, 1, sizeof bindings, f) == sizeof bindings;
    return std::fclose(f) == 0 && written ? 0 : 1;
}
