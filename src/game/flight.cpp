// A ship's speed, one frame of its flight, and its picture turned to the heading.
#include <cmath>
#include <cstring>

#include "game/angles.h"
#include "game/game.h"
#include "game/pictures.h"

namespace zorvane {

namespace {

constexpr int16_t full_tank = 5000;
constexpr int16_t turbo_burn = 11;
constexpr int16_t empty_tank = -50;  // the wait before the turbo can be used again
constexpr double charge_step = 0.1;

constexpr double snap = 0.0001;
constexpr double source_centre = 20.0;
constexpr int source_side = 40;

// The 16-bit arithmetic of a DOS build, with its wrap-around spelled out.
int16_t add16(int16_t a, int b) { return static_cast<int16_t>(static_cast<uint16_t>(a + b)); }

}  // namespace

void ship::setspeed() {
    if (turbo != 0.0f)
        v = damage * 2.0f;
    else
        v = damage;
}

void ship::handle() {
    const double angle = radians(deg);
    vx = static_cast<float>(v * std::cos(angle));
    vy = static_cast<float>(v * std::sin(angle));
    x = x + vx;
    y = y - vy;  // y grows downward: a heading of 90 climbs the screen

    if (turbo != 0.0f) {
        fuel = add16(fuel, -turbo_burn);
        if (fuel <= 0) {
            // This frame has already moved at turbo speed; the next one flies plain.
            fuel = empty_tank;
            turbo = 0.0f;
            setspeed();
        }
    }
    if (fuel < full_tank) fuel = add16(fuel, 1);

    if (charging != 0) charge = static_cast<float>(charge + charge_step);
}

// Inverse mapping: every destination pixel fetches one source pixel, so the turned picture has
// no holes. Quarter turns are snapped to exact copies of the source.
void ship::calcrotate() {
    std::memset(curpic, 0, sizeof curpic);

    const double angle = radians(deg);
    double sn = std::sin(angle);
    double cs = std::cos(angle);
    if (-snap < sn && sn < snap) {
        sn = 0.0;
        cs = cs < 0.0 ? -1.0 : 1.0;
    }
    if (-snap < cs && cs < snap) {
        cs = 0.0;
        sn = sn < 0.0 ? -1.0 : 1.0;
    }

    // Each pixel is independent of the others, so the rows of curpic can be walked in memory
    // order; the column terms are the same for every row and are worked out once.
    double col_c[60], col_s[60];
    for (int xx = -30; xx < 30; ++xx) {
        col_c[xx + 30] = xx * cs;
        col_s[xx + 30] = xx * sn;
    }
    for (int yy = -30; yy < 30; ++yy) {
        const double row_s = yy * sn;
        const double row_c = yy * cs;
        unsigned char* out = curpic[yy + 30];
        for (int xx = -30; xx < 30; ++xx) {
            // |terms| <= 30 * sqrt(2) + 20: well inside int's range.
            const int nx = static_cast<int>(col_c[xx + 30] - row_s + source_centre);
            const int ny = static_cast<int>(col_s[xx + 30] + row_c + source_centre);
            if (0 <= nx && nx < source_side && 0 <= ny && ny < source_side) out[xx + 30] = shippic[ny][nx];
        }
    }
}

}  // namespace zorvane
