#include "sight/panel.h"

#include "sight/layout.h"

namespace sight {

namespace {

// A bar fills from its start one pixel after another in a colour of its own six.
int filled(const pc::ScreenView& screen, const BarPlace& bar) {
    int n = 0;
    while (n < bar.length) {
        const uint8_t v = at(screen, bar.x + n * bar.dx, bar.y + n * bar.dy);
        if (v < bar.base || v > bar.base + 5) break;
        ++n;
    }
    return n;
}

float fraction(const pc::ScreenView& screen, const BarPlace& bar) {
    return static_cast<float>(filled(screen, bar)) / static_cast<float>(bar.length);
}

}  // namespace

BarsSeen read_bars(const pc::ScreenView& screen, int player) {
    return {fraction(screen, strength_bar(player)), fraction(screen, fuel_bar(player)),
            fraction(screen, charge_bar(player))};
}

int strength_pixels(const pc::ScreenView& screen, int player) { return filled(screen, strength_bar(player)); }

}  // namespace sight
