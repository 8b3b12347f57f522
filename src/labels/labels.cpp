#include "labels/labels.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "host/card_text.h"
#include "host/dac_colour.h"

namespace labels {

namespace {

// A small font of our own for the labels, three pixels wide (N four), five tall: a row a byte,
// the leftmost pixel in the highest of `width` bits.
struct SmallGlyph { char c; int width; uint8_t rows[5]; };
constexpr SmallGlyph small_font[] = {
    {'1', 3, {0b010, 0b110, 0b010, 0b010, 0b111}}, {'2', 3, {0b110, 0b001, 0b010, 0b100, 0b111}},
    {'A', 3, {0b010, 0b101, 0b111, 0b101, 0b101}}, {'C', 3, {0b011, 0b100, 0b100, 0b100, 0b011}},
    {'E', 3, {0b111, 0b100, 0b110, 0b100, 0b111}}, {'F', 3, {0b111, 0b100, 0b110, 0b100, 0b100}},
    {'G', 3, {0b011, 0b100, 0b101, 0b101, 0b011}}, {'H', 3, {0b101, 0b101, 0b111, 0b101, 0b101}},
    {'L', 3, {0b100, 0b100, 0b100, 0b100, 0b111}}, {'N', 4, {0b1001, 0b1101, 0b1011, 0b1001, 0b1001}},
    {'R', 3, {0b110, 0b101, 0b110, 0b101, 0b101}}, {'S', 3, {0b011, 0b100, 0b010, 0b001, 0b110}},
    {'T', 3, {0b111, 0b010, 0b010, 0b010, 0b010}}, {'U', 3, {0b101, 0b101, 0b101, 0b101, 0b111}},
    {'Y', 3, {0b101, 0b101, 0b010, 0b010, 0b010}},
    // The few small letters "You" and "Computer" need, a row lower than the capitals' top.
    {'e', 3, {0b000, 0b010, 0b111, 0b100, 0b011}}, {'m', 5, {0b00000, 0b11010, 0b10101, 0b10101, 0b10101}},
    {'o', 3, {0b000, 0b010, 0b101, 0b101, 0b010}}, {'p', 3, {0b000, 0b110, 0b101, 0b110, 0b100}},
    {'r', 3, {0b000, 0b101, 0b110, 0b100, 0b100}}, {'t', 3, {0b010, 0b111, 0b010, 0b010, 0b001}},
    {'u', 3, {0b000, 0b101, 0b101, 0b101, 0b011}},
};
constexpr int small_height = 5;

const SmallGlyph* small_glyph(char c) {
    for (const SmallGlyph& g : small_font)
        if (g.c == c) return &g;
    return nullptr;
}

int small_width(std::string_view text) {
    int w = 0;
    for (char c : text)
        if (const SmallGlyph* g = small_glyph(c)) w += g->width + 1;
    return w > 0 ? w - 1 : 0;
}

// The game's own colours, as the title marks its players: player 1 sky blue, player 2 red; the
// bars' names in the grey of their end marks.
uint32_t argb(pc::RGB dac) {
    const auto c = host::shown_colour(dac);
    return 0xFF000000u | uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
}
const uint32_t player_colour[2] = {argb({30, 47, 61}), argb({63, 0, 0})};
const uint32_t bar_name_colour = argb({40, 40, 40});
const uint32_t outline = 0xFF000000u;

void put(PixelFrame& f, int x, int y, uint32_t colour) {
    if (x >= 0 && x < f.width && y >= 0 && y < f.height)
        f.argb[static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x)] = colour;
}

template <class Each>
void small_pixels(std::string_view text, int left, int top, Each each) {
    int x = left;
    for (char c : text) {
        const SmallGlyph* g = small_glyph(c);
        if (!g) continue;
        for (int r = 0; r < small_height; ++r)
            for (int k = 0; k < g->width; ++k)
                if (g->rows[r] & (1 << (g->width - 1 - k))) each(x + k, top + r);
        x += g->width + 1;
    }
}

void small_text(PixelFrame& f, std::string_view text, int left, int top, uint32_t colour) {
    small_pixels(text, left, top, [&](int x, int y) { put(f, x, y, colour); });
}

// Over the arena a label may lie on anything: a dark ring round it keeps it readable.
void outlined_small_text(PixelFrame& f, std::string_view text, int left, int top, uint32_t colour) {
    small_pixels(text, left, top, [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) put(f, x + dx, y + dy, outline);
    });
    small_text(f, text, left, top, colour);
}

// The card's own letters, with a shadow a pixel down and right.
void card_text(PixelFrame& f, std::string_view text, int left, int top, uint32_t colour) {
    host::draw_card_text(f, text, left + 1, top + 1, 1, outline);
    host::draw_card_text(f, text, left, top, 1, colour);
}

constexpr int arena_side = 200;

// Who a ship is: its player's number, or against the computer "You" and "Computer".
std::string_view ship_name(int player, int computer_seat) {
    if (computer_seat == 0 || computer_seat == 1) return player == computer_seat ? "Computer" : "You";
    return player == 0 ? "1" : "2";
}

// Beside the ship, up and to the right of its picture, or on the other side where the arena
// ends; a dot far out gets its name right next to it.
void ship_label(PixelFrame& f, const sight::ShipSeen& ship, int player, double zoom, int computer_seat) {
    const std::string_view name = ship_name(player, computer_seat);
    const int width = small_width(name);
    const int reach = std::max(1, static_cast<int>(std::lround(18 * zoom)));
    const int x = static_cast<int>(std::lround(ship.x)), y = static_cast<int>(std::lround(ship.y));
    int left = x + reach + 2, top = y - reach - small_height - 1;
    if (left + width > arena_side - 1) left = std::max(1, x - reach - 2 - width);
    if (top < 1) top = y + reach + 2;
    outlined_small_text(f, name, left, top, player_colour[player]);
}

// Each half of the panel is its player's: the number in the player's colour, in the free corner
// before the ship's icon.
void panel_number(PixelFrame& f, int player) {
    card_text(f, player == 0 ? "1" : "2", 208, 6 + 100 * player, player_colour[player]);
}

std::string winner_text(int winner, int computer_seat) {
    if (computer_seat == 0 || computer_seat == 1) return winner - 1 == computer_seat ? "The computer wins" : "You win";
    return "Player " + std::to_string(winner) + " wins";
}

// The names beside the bars: strength over its standing bar, fuel and charge before theirs.
void bar_names(PixelFrame& f, int player) {
    const int down = 100 * player;
    constexpr std::string_view strength = "STRENGTH", fuel = "FUEL", charge = "CHARGE";
    small_text(f, strength, 303 - small_width(strength) / 2, 13 + down, bar_name_colour);
    small_text(f, fuel, 228 - small_width(fuel), 76 + down, bar_name_colour);
    small_text(f, charge, 228 - small_width(charge), 86 + down, bar_name_colour);
}

}  // namespace

void draw_labels(PixelFrame& frame, const sight::Scene& scene, int winner, int computer_seat) {
    if (frame.width != 320 || frame.height != 200) return;  // mode 13h's picture only
    if (scene.showing == sight::Showing::match) {
        for (int p = 0; p < 2; ++p) {
            bar_names(frame, p);
            panel_number(frame, p);
            if (scene.ships[p].seen) ship_label(frame, scene.ships[p], p, scene.zoom, computer_seat);
        }
    }
    if (scene.showing == sight::Showing::title && (winner == 1 || winner == 2)) {
        const std::string text = winner_text(winner, computer_seat);
        card_text(frame, text, (320 - 8 * static_cast<int>(text.size())) / 2, 162, player_colour[winner - 1]);
    }
}

void Labels::see(const pc::ScreenView& screen, Clock::time_point now) {
    scene_ = sight_.see(screen);
    if (scene_.showing != sight::Showing::title || scene_.wins[0] < 0 || scene_.wins[1] < 0) return;
    // A counter one up since the title before: its player won the match in between.
    if (scene_.wins[0] != wins_[0] || scene_.wins[1] != wins_[1]) {
        const bool before = wins_[0] >= 0 && wins_[1] >= 0;
        winner_ = 0;
        for (int p = 0; p < 2; ++p)
            if (before && scene_.wins[p] == wins_[p] + 1 && scene_.wins[1 - p] == wins_[1 - p]) winner_ = p + 1;
        if (winner_ != 0) winner_until_ = now + winner_shown;
        wins_[0] = scene_.wins[0];
        wins_[1] = scene_.wins[1];
    }
}

void Labels::draw(PixelFrame& frame, Clock::time_point now) {
    const int winner = now < winner_until_ ? winner_ : 0;
    drawn_winner_ = winner != 0;
    draw_labels(frame, scene_, winner, computer_seat_);
}

}  // namespace labels
