// The labels over a picture: where they go, in which colours, and when "Player N wins" shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "labels/labels.h"

namespace {

using labels::PixelFrame;

constexpr uint32_t black = 0xFF000000u;
constexpr uint32_t sky_blue = 0xFF79BEF7u;  // (30, 47, 61) shown in 8 bits: player 1
constexpr uint32_t red = 0xFFFF0000u;       // (63, 0, 0): player 2
constexpr uint32_t grey = 0xFFA2A2A2u;      // (40, 40, 40): the bars' end marks, and their names

PixelFrame black_frame() { return {320, 200, std::vector<uint32_t>(320 * 200, black)}; }

struct Box { int x0, y0, x1, y1; };
int count(const PixelFrame& f, uint32_t colour, Box b = {0, 0, 319, 199}) {
    int n = 0;
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) n += f.argb[static_cast<size_t>(y * 320 + x)] == colour;
    return n;
}

sight::Scene match_with_ships_at(float x0, float y0, float x1, float y1, double zoom) {
    sight::Scene s;
    s.showing = sight::Showing::match;
    s.zoom = zoom;
    s.ships[0] = {true, x0, y0, 0, true};
    s.ships[1] = {true, x1, y1, 0, true};
    return s;
}

// Where each half of the panel carries its player's number: before the ship's icon.
Box panel_corner(int player) { return {202, 2 + 100 * player, 228, 18 + 100 * player}; }

// How wide the pixels of `colour` in `b` reach, from the leftmost to the rightmost; 0 for none.
int extent(const PixelFrame& f, uint32_t colour, Box b) {
    int least = 320, most = -1;
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x)
            if (f.argb[static_cast<size_t>(y * 320 + x)] == colour) least = std::min(least, x), most = std::max(most, x);
    return most < 0 ? 0 : most - least + 1;
}

TEST(Labels, EachShipsNumberBesideItInItsPlayersColourTheBarsNamedInThePanel) {
    struct Case { float x0, y0, x1, y1; double zoom; };
    const Case cases[] = {
        {60, 60, 140, 140, 1.0},    // full scale: beside a picture 40 pixels across
        {35, 100, 165, 100, 0.05},  // far out: beside a dot
        {196, 3, 4, 196, 1.0},      // at the arena's edges: turned inward, never over the panel
    };
    for (const Case& c : cases) {
        PixelFrame f = black_frame();
        labels::draw_labels(f, match_with_ships_at(c.x0, c.y0, c.x1, c.y1, c.zoom), 0);
        const float xs[2] = {c.x0, c.x1}, ys[2] = {c.y0, c.y1};
        const uint32_t colours[2] = {sky_blue, red};
        for (int p = 0; p < 2; ++p) {
            const int reach = static_cast<int>(30 * c.zoom) + 10;
            const Box near{std::max(0, static_cast<int>(xs[p]) - reach), std::max(0, static_cast<int>(ys[p]) - reach),
                           std::min(199, static_cast<int>(xs[p]) + reach), std::min(199, static_cast<int>(ys[p]) + reach)};
            EXPECT_GE(count(f, colours[p], near), 7) << "player " << p + 1 << " at " << xs[p] << "," << ys[p];
            EXPECT_EQ(count(f, colours[p], {0, 0, 199, 199}), count(f, colours[p], near));
            EXPECT_EQ(count(f, colours[p], {200, 0, 319, 199}), count(f, colours[p], panel_corner(p)))
                << "nothing of the ships' numbers beyond the arena; in the panel, the player's number in its half";
            EXPECT_GT(count(f, colours[p], panel_corner(p)), 5);
        }
        // STRENGTH over each standing bar, FUEL and CHARGE before the lying ones.
        for (int p = 0; p < 2; ++p) {
            const int d = 100 * p;
            EXPECT_GT(count(f, grey, {284, 12 + d, 319, 18 + d}), 30);
            EXPECT_GT(count(f, grey, {202, 75 + d, 229, 81 + d}), 10);
            EXPECT_GT(count(f, grey, {202, 85 + d, 229, 91 + d}), 15);
        }
        EXPECT_EQ(count(f, grey, {0, 0, 200, 199}), 0);
        // Nothing where the game draws the panel: the icons, the bars and the divider.
        for (int p = 0; p < 2; ++p) {
            const int d = 100 * p;
            for (const Box b : {Box{230, 20 + d, 279, 74 + d}, Box{300, 20 + d, 305, 70 + d}, Box{230, 75 + d, 310, 80 + d},
                                Box{230, 85 + d, 310, 90 + d}, Box{200, 0, 200, 199}})
                EXPECT_EQ(count(f, black, b), (b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1));
        }
    }
}

// Against the computer the person's ship says "You" and the other "Computer"; the panel keeps the
// players' numbers. Told apart by how wide each ship's label is, in the small font.
TEST(Labels, AgainstTheComputerTheShipsAreYouAndComputer) {
    constexpr int one = 3, you = 11, computer = 33;
    struct Case { int computer_seat; int widths[2]; };
    const Case cases[] = {
        {-1, {one, one}},
        {1, {you, computer}},
        {0, {computer, you}},
    };
    const uint32_t colours[2] = {sky_blue, red};
    for (const Case& c : cases)
        for (const auto& [x0, x1] : {std::pair{60.f, 140.f}, std::pair{140.f, 60.f}, std::pair{190.f, 10.f}}) {
            PixelFrame f = black_frame();
            labels::draw_labels(f, match_with_ships_at(x0, 60, x1, 140, 1.0), 0, c.computer_seat);
            for (int p = 0; p < 2; ++p) {
                EXPECT_EQ(extent(f, colours[p], {0, 0, 199, 199}), c.widths[p])
                    << "seat " << c.computer_seat << ", player " << p + 1 << " at " << (p ? x1 : x0);
                EXPECT_GT(count(f, colours[p], panel_corner(p)), 5);
            }
        }
}

TEST(Labels, TheWinnerOverTheTitleOnlyAndNothingOverOtherScreens) {
    struct Case { sight::Showing showing; int winner; int red, blue; };
    const Case cases[] = {
        {sight::Showing::title, 2, 1, 0},
        {sight::Showing::title, 1, 0, 1},
        {sight::Showing::title, 0, 0, 0},
        {sight::Showing::text, 2, 0, 0},
        {sight::Showing::other, 1, 0, 0},
    };
    for (const Case& c : cases) {
        PixelFrame f = black_frame();
        sight::Scene s;
        s.showing = c.showing;
        labels::draw_labels(f, s, c.winner);
        EXPECT_EQ(count(f, red) > 40, c.red == 1);
        EXPECT_EQ(count(f, sky_blue) > 40, c.blue == 1);
        // Between the ships of the picture and the prompt at its foot.
        EXPECT_EQ(count(f, red) + count(f, sky_blue), count(f, red, {0, 160, 319, 172}) + count(f, sky_blue, {0, 160, 319, 172}));
    }
    // Against the computer: "You win" or "The computer wins", in the winner's colour.
    struct Versus { int computer_seat, winner; uint32_t colour; int letters; };
    const Versus versus[] = {
        {-1, 2, red, 13},       // "Player 2 wins"
        {1, 1, sky_blue, 7},    // "You win"
        {1, 2, red, 17},        // "The computer wins"
        {0, 1, sky_blue, 17},
        {0, 2, red, 7},
    };
    for (const Versus& v : versus) {
        PixelFrame f = black_frame();
        sight::Scene s;
        s.showing = sight::Showing::title;
        labels::draw_labels(f, s, v.winner, v.computer_seat);
        const int width = extent(f, v.colour, {0, 160, 319, 172});
        EXPECT_GT(width, 8 * v.letters - 8) << "seat " << v.computer_seat << ", winner " << v.winner;
        EXPECT_LE(width, 8 * v.letters) << "seat " << v.computer_seat << ", winner " << v.winner;
    }
    PixelFrame text{640, 400, std::vector<uint32_t>(640 * 400, black)};
    labels::draw_labels(text, match_with_ships_at(60, 60, 140, 140, 1), 0);
    EXPECT_EQ(count(text, black, {0, 0, 319, 199}), 320 * 200) << "a text screen's picture is left alone";
}

// A title screen as the game shows it: its palette, and the counters in the card's letters.
struct TitleScreen {
    std::array<uint8_t, 65536> video{};
    std::array<pc::RGB, 256> dac{};
    std::array<uint16_t, 80 * 25> text{};
    uint64_t version = 0;
    TitleScreen(int wins1, int wins2) {
        dac[1] = {0, 57, 14};
        dac[25] = {8, 6, 63};
        dac[234] = {63, 0, 0};
        dac[235] = {63, 63, 63};
        write(216, wins1);
        write(240, wins2);
    }
    void write(int x, int count) {
        const std::string digits = std::to_string(count);
        for (size_t i = 0; i < digits.size(); ++i) {
            const uint8_t* glyph = pc::glyph8x8(static_cast<uint8_t>(digits[i]));
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                    video[static_cast<size_t>((120 + r) * 320 + x + 8 * static_cast<int>(i) + c)] = (glyph[r] & (0x80 >> c)) ? 15 : 0;
        }
    }
    pc::ScreenView view() { return {0x13, video.data(), dac.data(), text.data(), 0, 0, ++version}; }
};

TEST(Labels, PlayerNWinsForAMomentWhenACounterWentUpSinceTheTitleBefore) {
    using namespace std::chrono_literals;
    const auto t0 = labels::Labels::Clock::time_point{} + 100s;
    struct Step { int wins1, wins2; std::chrono::milliseconds after; int winner; };
    const Step steps[] = {
        {0, 0, 0ms, 0},      // the first title: nobody has won yet
        {0, 1, 0ms, 2},      // player 2 won
        {0, 1, 2900ms, 2},   // still, nearly three seconds on
        {0, 1, 3000ms, 0},   // and then no more
        {0, 1, 4000ms, 0},   // a match ended with Esc (or both ships at once): nobody won
        {1, 1, 4000ms, 1},
        {5, 1, 4000ms, 0},   // the counters of another run: no match of this one in between
    };
    labels::Labels labels;
    for (const Step& s : steps) {
        TitleScreen title(s.wins1, s.wins2);
        const auto now = t0 + s.after;
        labels.see(title.view(), now);
        EXPECT_EQ(labels.scene().wins[0], s.wins1);
        PixelFrame f = black_frame();
        labels.draw(f, now);
        EXPECT_EQ(count(f, red) > 40, s.winner == 2) << s.wins1 << ":" << s.wins2 << " +" << s.after.count();
        EXPECT_EQ(count(f, sky_blue) > 40, s.winner == 1) << s.wins1 << ":" << s.wins2 << " +" << s.after.count();
        if (s.winner != 0) {
            EXPECT_FALSE(labels.changes_by(now));
            EXPECT_TRUE(labels.changes_by(now + 3s)) << "the host shows the title again when the moment is over";
        }
    }
}

}  // namespace
