/*
 * Builds the key help as lines of text and draws them centred over a darkened part of the frame.
 * key_help_lines returns an empty list when no player has a key bound, and draw_key_help draws
 * nothing for an empty list. Columns are made with padding spaces and line up because each letter
 * is equally wide.
 */
#include "host/key_help.h"

#include <algorithm>

#include "host/card_text.h"

namespace host {

namespace {

constexpr std::size_t action_column = 12, player_column = 13;

std::string padded(std::string text, std::size_t width) {
    // At least one space is added, so a long name never touches the next column: "turn right"
    // grows from 10 to 12, but a 13-letter key name to 14.
    text.resize(std::max(text.size() + 1, width), ' ');
    return text;
}

// A key by the key table's name; a place the file leaves unbound says so.
std::string named(SetOneKey key) {
    if (key.make == 0) return "-";
    const std::string name = key_name(key.make, key.extended);
    return name.empty() ? "-" : name;
}

}  // namespace

std::vector<std::string> key_help_lines(const PadKeyMap& keys) {
    bool any = false;
    for (const PadPlayerKeys& p : keys.players)
        for (SetOneKey k : {p.turbo, p.turn_left, p.turn_right, p.charge, p.fire}) any = any || k.make != 0;
    if (!any) return {};
    const struct {
        const char* name;
        // A member pointer lets one row fetch the same action from either player.
        SetOneKey PadPlayerKeys::*key;
    } actions[] = {
        {"turbo", &PadPlayerKeys::turbo},         {"turn left", &PadPlayerKeys::turn_left},
        {"turn right", &PadPlayerKeys::turn_right}, {"charge", &PadPlayerKeys::charge},
        {"fire", &PadPlayerKeys::fire},
    };
    std::vector<std::string> lines{"Keys", "", padded("", action_column) + padded("Player 1", player_column) + "Player 2"};
    for (const auto& a : actions)
        lines.push_back(padded(a.name, action_column) + padded(named(keys.players[0].*a.key), player_column) +
                        named(keys.players[1].*a.key));
    lines.insert(lines.end(), {"", "F1        this help, on and off", "Pause     pause, and go on",
                               "Alt+Enter full screen", "Alt+P     a screenshot", "Alt+L     labels on and off"});
    return lines;
}

void draw_key_help(PixelFrame& frame, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    const int scale = frame.width >= 640 ? 2 : 1;  // text mode's picture is twice mode 13h's
    // The ninth row is the gap between lines; the last line's gap is why the dark border adds only
    // 3 * scale below.
    const int line_height = 9 * scale;
    std::size_t widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, line.size());
    const int width = static_cast<int>(widest) * 8 * scale, height = static_cast<int>(lines.size()) * line_height;
    // Help larger than the frame starts at 0 and loses its right or lower end.
    const int left = std::max(0, (frame.width - width) / 2), top = std::max(0, (frame.height - height) / 2);
    // The picture stays in sight behind the help, an eighth as bright.
    for (int y = std::max(0, top - 4 * scale); y < std::min(frame.height, top + height + 3 * scale); ++y)
        for (int x = std::max(0, left - 4 * scale); x < std::min(frame.width, left + width + 4 * scale); ++x) {
            uint32_t& pixel = frame.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(x)];
            // The mask clears bits shifted in from the neighbouring channel: 0xFFFF8040 becomes
            // 0xFF1F1008.
            pixel = 0xFF000000u | ((pixel >> 3) & 0x1F1F1Fu);
        }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool heading = i == 0;
        draw_card_text(frame, lines[i], left, top + static_cast<int>(i) * line_height, scale, heading ? 0xFFFFFFFFu : 0xFFC0C0C0u);
    }
}

}  // namespace host
