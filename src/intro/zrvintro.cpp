#include "zrvintro.h"

#include <cmath>
#include <cstring>

#include "pal256.h"
#include "pc/pc.h"
#include "ptrgraph.h"
#include "graph.h"

unsigned char sides[2][50][50];

namespace {

constexpr int picture_side = 50;
constexpr int picture_bytes = picture_side * picture_side;
constexpr float cube_left = 135.0f;
constexpr int cube_top = 75;
constexpr double pi = 3.141592653589793;

// The intro's own palette, entries 0 to 74.
constexpr uint8_t intro_palette[75][3] = {
    {39, 30, 49}, {39, 37, 45}, {41, 33, 51}, {41, 35, 51}, {41, 35, 53}, {41, 37, 47}, {41, 37, 49}, {43, 35, 55},
    {43, 37, 49}, {43, 37, 51}, {43, 37, 53}, {43, 37, 55}, {43, 39, 49}, {43, 39, 51}, {43, 43, 45}, {45, 0, 0},
    {45, 2, 0},   {45, 37, 53}, {45, 37, 55}, {45, 39, 53}, {45, 39, 55}, {45, 39, 57}, {45, 41, 51}, {45, 41, 53},
    {45, 41, 55}, {45, 43, 47}, {45, 45, 47}, {47, 2, 0},   {47, 4, 0},   {47, 39, 55}, {47, 39, 57}, {47, 41, 53},
    {47, 41, 55}, {47, 41, 57}, {47, 43, 53}, {47, 43, 55}, {47, 45, 49}, {47, 45, 51}, {49, 4, 0},   {49, 6, 0},
    {49, 43, 55}, {49, 43, 57}, {49, 45, 53}, {49, 45, 55}, {49, 45, 57}, {49, 47, 51}, {49, 47, 53}, {49, 47, 55},
    {49, 49, 53}, {51, 6, 0},   {51, 8, 0},   {51, 45, 57}, {51, 45, 59}, {51, 47, 57}, {51, 47, 59}, {51, 49, 53},
    {51, 49, 57}, {51, 49, 59}, {53, 8, 0},   {53, 10, 0},  {53, 47, 59}, {53, 49, 57}, {53, 49, 59}, {53, 51, 59},
    {55, 10, 0},  {55, 12, 0},  {57, 12, 0},  {57, 14, 0},  {59, 14, 0},  {59, 16, 0},  {61, 16, 0},  {61, 18, 0},
    {63, 18, 0},  {63, 20, 0},  {63, 63, 63},
};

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
        setpaletteatt(static_cast<uint8_t>(i), intro_palette[i][0], intro_palette[i][1], intro_palette[i][2]);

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
    zrvintro2();
    return 0;
}
