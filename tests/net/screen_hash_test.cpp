/*
 * Checks that screen_hash follows what a ScreenView shows: single changes to memory, colours,
 * text, mode or cursor must alter it, while an equal screen at another address must not.
 */
#include "net/screen_hash.h"

#include <gtest/gtest.h>

#include <vector>

namespace net {
namespace {

TEST(ScreenHash, AnythingShownChangesIt) {
    std::vector<uint8_t> video(65536, 3);
    std::vector<pc::RGB> dac(256, pc::RGB{1, 2, 3});
    std::vector<uint16_t> text(pc::text_columns * pc::text_rows, 0x0720);
    // The view holds pointers, so later edits to the three vectors reach it without building it
    // again.
    const pc::ScreenView view{0x13, video.data(), dac.data(), text.data(), 0, 0, 1};
    const uint64_t before = screen_hash(view);
    EXPECT_EQ(screen_hash(view), before);
    const auto changed = [&](auto change, auto undo) {
        change();
        const uint64_t h = screen_hash(view);
        // Undone before the comparison is returned, so each change starts from the same screen.
        undo();
        return h != before;
    };
    EXPECT_TRUE(changed([&] { video[65535] ^= 1; }, [&] { video[65535] ^= 1; })) << "the last byte of video memory";
    EXPECT_TRUE(changed([&] { video[12345] ^= 0x80; }, [&] { video[12345] ^= 0x80; }));
    EXPECT_TRUE(changed([&] { dac[200].blue = 4; }, [&] { dac[200].blue = 3; }));
    EXPECT_TRUE(changed([&] { text[1999] = 0x0721; }, [&] { text[1999] = 0x0720; }));
    pc::ScreenView other = view;
    other.mode = 3;
    EXPECT_NE(screen_hash(other), before);
    other = view;
    other.cursor_column = 1;
    EXPECT_NE(screen_hash(other), before);
    // The same screen elsewhere in memory: only what is shown counts.
    std::vector<uint8_t> video2 = video;
    // The last field differs too, 99 against 1, and must not count.
    EXPECT_EQ(screen_hash(pc::ScreenView{0x13, video2.data(), dac.data(), text.data(), 0, 0, 99}), before);
}

}  // namespace
}  // namespace net
