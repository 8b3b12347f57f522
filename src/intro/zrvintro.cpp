#include "intro/zrvintro.h"

#include <cmath>
#include <cstring>

#include "graph/graph.h"
#include "graph/pal256.h"
#include "graph/ptrgraph.h"
#include "intro/intro_palette.h"
#include "intro/notes.h"
#include "pc/pc.h"

namespace zrvintro {

unsigned char sides[2][50][50];

namespace {

constexpr int picture_side = 50;
constexpr int picture_bytes = picture_side * picture_side;
constexpr float cube_left = 135.0f;
constexpr int cube_top = 75;
constexpr double pi = 3.141592653589793;


// The products and sums are formed in extended precision from the double values, as the
// floating-point unit does, and truncated toward zero; every column here is positive.
int16_t column_of(long double value) { return static_cast<int16_t>(value); }

}  // namespace

void readpics(unsigned char (*dest)[50][50], int16_t picnum) {
    const int16_t file = pc::dos_open("cube.raw", pc::access_read_only);
    if (file < 0) return;
    // The offset is formed in 16 bits and widened with its sign.
    const auto offset = static_cast<int16_t>(static_cast<uint16_t>(picnum - 1) * uint16_t{picture_bytes});
    pc::dos_seek(file, offset, 0);
    // A short read leaves what the previous read put in the row, and the row is copied anyway.
    unsigned char row[picture_side] = {};
    for (int face = 0; face < 2; ++face)
        for (int y = 0; y < picture_side; ++y) {
            pc::dos_read(file, row, picture_side);
            std::memcpy(dest[face][y], row, picture_side);
        }
    pc::dos_close(file);
}

void zrvintro2() {
    ptrinitgraph();
    for (int i = 0; i < 75; ++i)
        setpaletteatt(static_cast<uint8_t>(i), intro_palette[i].red, intro_palette[i].green, intro_palette[i].blue);

    readpics(sides, 1);
    for (int x = 0; x < picture_side; ++x)
        for (int y = 0; y < picture_side; ++y)
            ptrpset(static_cast<int16_t>(135 + x), static_cast<int16_t>(cube_top + y), sides[0][y][x]);
    ptrshow();
    pc::delay(300);

    for (int16_t i = 1; i <= 4; ++i) {
        for (int degs = 0; degs <= 90; ++degs) {
            std::memset(scr, 0, sizeof scr);
            const double rad = degs * pi / 180.0f;
            const double w = std::cos(rad);
            const double sw = std::sin(rad);
            for (int y = 0; y < picture_side; ++y)
                for (int x = 0; x < picture_side; ++x)
                    ptrpset(column_of(x * static_cast<long double>(w) + cube_left),
                            static_cast<int16_t>(cube_top + y), sides[0][y][x]);
            const long double face1_left = 50.0f * static_cast<long double>(w) + cube_left;
            for (int y = 0; y < picture_side; ++y)
                for (int x = 0; x < picture_side; ++x)
                    ptrpset(column_of(x * static_cast<long double>(sw) + face1_left),
                            static_cast<int16_t>(cube_top + y), sides[1][y][x]);
            ptrshow();
        }
        pc::delay(300);
        readpics(sides, static_cast<int16_t>(i + 1));
    }
    pc::delay(300);
    endgraph();
}

int zrvintro_main() {
    note_cube();
    zrvintro2();
    return 0;
}

}  // namespace zrvintro
