// The video BIOS and the VGA: mode sets, video memory, the DAC, the text screen and the teletype.
#include <algorithm>
#include <cstring>

#include "pc/machine.h"

namespace pc {

namespace {

constexpr uint16_t blank_cell = 0x0720;  // a space, light grey on black

int teletype_columns(const Machine& m) { return m.mode == mode_13h ? 40 : text_columns; }

void scroll_up(Machine& m) {
    if (m.mode == mode_13h) {
        // One text row is eight pixel rows of the picture.
        std::memmove(m.video.data(), m.video.data() + 8 * 320, (200 - 8) * 320);
        std::memset(m.video.data() + (200 - 8) * 320, 0, 8 * 320);
    } else {
        std::copy(m.text.begin() + text_columns, m.text.end(), m.text.begin());
        std::fill(m.text.end() - text_columns, m.text.end(), blank_cell);
    }
}

void line_feed(Machine& m) {
    if (m.cursor_row + 1 >= text_rows)
        scroll_up(m);
    else
        ++m.cursor_row;
}

void draw_glyph(Machine& m, uint8_t c) {
    if (m.mode == mode_13h) {
        // In graphics modes the BIOS writes the whole cell: the glyph in the teletype colour on 0.
        const uint8_t* glyph = glyph8x8(c);
        const int x0 = m.cursor_column * 8, y0 = m.cursor_row * 8;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                m.video[(y0 + row) * 320 + x0 + col] =
                    (glyph[row] & (0x80 >> col)) ? m.teletype_colour : 0;
    } else {
        uint16_t& cell = m.text[m.cursor_row * text_columns + m.cursor_column];
        cell = static_cast<uint16_t>((cell & 0xFF00) | c);  // the teletype keeps the attribute
    }
}

}  // namespace

RGB default_palette_entry(uint8_t index) {
    static constexpr RGB ega[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                    {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    static constexpr uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    // Nine runs of 24 hues (three intensities times three saturations), each from five levels.
    static constexpr uint8_t levels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                             {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                             {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    if (index < 16) return ega[index];
    if (index < 32) return {greys[index - 16], greys[index - 16], greys[index - 16]};
    if (index >= 248) return {0, 0, 0};
    const uint8_t* l = levels[(index - 32) / 24];
    const int step = (index - 32) % 24;
    const uint8_t lo = l[0], hi = l[4];
    const int k = step % 4;  // position within a quarter: the changing component's level
    // Going blue, magenta, red, yellow, green, cyan and back: one component moves at a time.
    switch (step / 4) {
        case 0: return {l[k], lo, hi};      // blue towards magenta: red rises
        case 1: return {hi, lo, l[4 - k]};  // magenta towards red: blue falls
        case 2: return {hi, l[k], lo};      // red towards yellow: green rises
        case 3: return {l[4 - k], hi, lo};  // yellow towards green: red falls
        case 4: return {lo, hi, l[k]};      // green towards cyan: blue rises
        default: return {lo, l[4 - k], hi}; // cyan towards blue: green falls
    }
}

void load_default_palette() {
    Machine& m = machine();
    for (int i = 0; i < 256; ++i) m.dac[i] = default_palette_entry(static_cast<uint8_t>(i));
}

void bios_set_mode(uint8_t mode) {
    Machine& m = machine();
    m.mode = (mode & 0x7F) == mode_13h ? mode_13h : mode_text;
    m.video.fill(0);
    m.text.fill(blank_cell);
    load_default_palette();
    m.dac_write_index = m.dac_write_component = m.dac_read_index = m.dac_read_component = 0;
    m.cursor_row = m.cursor_column = 0;
    ++m.version;
}

void bios_set_cursor(uint8_t row, uint8_t column) {
    Machine& m = machine();
    m.cursor_row = std::min<uint8_t>(row, text_rows - 1);
    m.cursor_column = std::min<uint8_t>(column, static_cast<uint8_t>(teletype_columns(m) - 1));
    ++m.version;
}

void bios_teletype(char ch) {
    Machine& m = machine();
    const uint8_t c = static_cast<uint8_t>(ch);
    switch (c) {
        case '\r': m.cursor_column = 0; break;
        case '\n': line_feed(m); break;
        case '\b':
            if (m.cursor_column > 0) --m.cursor_column;
            break;
        case '\a': break;
        default:
            draw_glyph(m, c);
            if (++m.cursor_column >= teletype_columns(m)) {
                m.cursor_column = 0;
                line_feed(m);
            }
    }
    ++m.version;
}

void video_copy(uint16_t offset, const uint8_t* source, std::size_t count) {
    Machine& m = machine();
    const bool whole_screen = offset == 0 && count == screen_bytes;
    if (whole_screen) wait_for_copy_slot();
    // The segment wraps at 64 KiB; a copy that stays inside it (every whole-screen copy) is one block.
    const std::size_t first = std::min<std::size_t>(count, video_memory_size - offset);
    std::memcpy(m.video.data() + offset, source, first);
    for (std::size_t i = first; i < count; ++i) m.video[static_cast<uint16_t>(offset + i)] = source[i];
    ++m.version;
    if (whole_screen) {
        ++m.copies;
        m.handed_version = m.version;
        // The copy's own bus point, just below, is the next step.
        m.host->copied(screen(), BusPoint{BusKind::copy, m.copies, m.now_ns, m.steps + 1});
    }
    bus_point(BusKind::copy);
}

uint8_t video_peek(uint16_t offset) { return machine().video[offset]; }

// DAC ports: after an index write each entry passes as three values, red, green, blue, and the
// DAC steps to the next entry by itself. Values are kept exactly as written.
void dac_write_port(uint16_t port, uint8_t value) {
    Machine& m = machine();
    switch (port) {
        case 0x3C7: m.dac_read_index = value; m.dac_read_component = 0; break;
        case 0x3C8: m.dac_write_index = value; m.dac_write_component = 0; break;
        case 0x3C9: {
            RGB& e = m.dac[m.dac_write_index];
            (m.dac_write_component == 0 ? e.red : m.dac_write_component == 1 ? e.green : e.blue) = value;
            if (++m.dac_write_component == 3) {
                m.dac_write_component = 0;
                ++m.dac_write_index;
            }
            ++m.version;
            break;
        }
    }
}

uint8_t dac_read_port() {
    Machine& m = machine();
    const RGB& e = m.dac[m.dac_read_index];
    const uint8_t v = m.dac_read_component == 0 ? e.red : m.dac_read_component == 1 ? e.green : e.blue;
    if (++m.dac_read_component == 3) {
        m.dac_read_component = 0;
        ++m.dac_read_index;
    }
    return v;
}

}  // namespace pc
