#include "net/notice_screen.h"

#include <algorithm>

#include "net/notice_rows.h"

namespace net {

namespace {

// The 16 colours of text mode, as the DAC holds them at power-on (6 bits each).
constexpr uint8_t text_colours[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                         {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                         {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                         {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

}  // namespace

// Lines of text mode, white on black from the 11th row on (higher up where they would not fit
// below), two columns in, broken at spaces; a long link stays whole however many rows it takes.
const pc::ScreenView& NoticeScreen::of(const std::vector<std::string>& lines) {
    text_.assign(pc::text_columns * pc::text_rows, 0x0720);
    video_.assign(65536, 0);
    dac_.assign(256, pc::RGB{0, 0, 0});
    for (int i = 0; i < 16; ++i) dac_[i] = pc::RGB{text_colours[i][0], text_colours[i][1], text_colours[i][2]};
    const std::vector<std::string> rows = notice_rows(lines, pc::text_columns);
    // The cursor's row below them stays on the screen too.
    std::size_t row = std::min<std::size_t>(10, pc::text_rows - std::min<std::size_t>(rows.size() + 1, pc::text_rows));
    for (const std::string& text : rows) {
        for (std::size_t i = 0; i < text.size() && i < pc::text_columns && row < pc::text_rows; ++i)
            text_[row * pc::text_columns + i] = static_cast<uint16_t>(0x0F00 | static_cast<uint8_t>(text[i]));
        ++row;
    }
    // The cursor below the lines, as a program leaves it after printing them.
    view_ = pc::ScreenView{3, video_.data(), dac_.data(), text_.data(),
                           static_cast<uint8_t>(std::min<std::size_t>(row, pc::text_rows - 1)), 0, ++version_};
    return view_;
}

}  // namespace net
