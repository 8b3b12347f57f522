/*
 * Checks the drawing calls at two levels: plotting into the shared buffer scr, and plotting,
 * copying and palette calls whose effect shows in the simulated machine's video memory, screen
 * mode or ports. Tests of the second kind construct a PoweredMachine before anything else. scr is
 * global and keeps its contents from one test to the next, so a test that uses it fills it first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graph/graph.h"
#include "graph/pal256.h"
#include "graph/ptrgraph.h"
#include "pc/machine.h"
#include "support/null_host.h"

namespace {

struct SafePsetCase {
    int16_t x, y;
    int offset;  // -1: nothing written
};

TEST(Safepset, WritesOnlyOffsetsInsideTheBufferWithSixteenBitWrap) {
    // The offset is y * 320 + x cut to 16 bits. (-1, 1) gives 319; (0, -5) gives -1600, which
    // wraps to 63936 and is still inside; (0, 204) gives 65280, past the last offset 63999, so
    // nothing is written.
    const SafePsetCase cases[] = {
        {319, 199, 63999}, {0, 200, -1},  {-1, 0, -1},     {-1, 1, 319},
        {320, 0, 320},     {0, -5, 63936}, {0, 0, 0},       {0, 204, -1},
        // Far below the screen the 16-bit offset wraps back into the buffer.
        {0, 205, 64},      {100, 205, 164},
    };
    for (const auto& c : cases) {
        std::memset(scr, 0, sizeof scr);
        safepset(c.x, c.y, 77);
        std::vector<int> written;
        for (int i = 0; i < scr_size; ++i)
            if (scr[i]) written.push_back(i);
        if (c.offset < 0) {
            EXPECT_TRUE(written.empty()) << c.x << "," << c.y;
        } else {
            // Comparing the whole list also catches a second, stray write.
            EXPECT_EQ(written, std::vector<int>{c.offset}) << c.x << "," << c.y;
        }
    }
}

TEST(Ptrgraph, InitClearsTheBufferAndShowCopiesItWhole) {
    PoweredMachine m;
    std::memset(scr, 0x5A, sizeof scr);
    ptrinitgraph();
    for (int i = 0; i < scr_size; ++i) ASSERT_EQ(scr[i], 0) << i;
    EXPECT_EQ(pc::screen().mode, pc::mode_13h);
    // Neighbouring bytes differ, so a copy shifted by a few bytes would not compare equal.
    for (int i = 0; i < scr_size; ++i) scr[i] = static_cast<unsigned char>(i * 7 + 3);
    ptrshow();
    EXPECT_EQ(std::memcmp(pc::screen().video, scr, scr_size), 0);
    EXPECT_EQ(pc::machine().copies, 1u);
    endgraph();
    EXPECT_EQ(pc::screen().mode, pc::mode_text);
}

TEST(Pset, WritesStraightIntoVideoMemoryModulo65536) {
    PoweredMachine m;
    initgraph();
    pset(10, 2, 9);
    EXPECT_EQ(pc::video_peek(650), 9);
    pset(65535, 0, 4);  // 65535 + 0 wraps nowhere
    EXPECT_EQ(pc::video_peek(65535), 4);
    pset(0, 205, 6);  // 65600 modulo 65536
    EXPECT_EQ(pc::video_peek(64), 6);
}

TEST(Palette, PortTrafficOfTheDacRoutines) {
    PoweredMachine m;
    std::vector<pc::PortAccess> trace;
    pc::machine().port_trace = &trace;

    setpaletteatt(5, 63, 0, 0);
    EXPECT_EQ(trace, (std::vector<pc::PortAccess>{
                         {true, 0x3C8, 5}, {true, 0x3C9, 63}, {true, 0x3C9, 0}, {true, 0x3C9, 0}}));

    trace.clear();
    RGBUnit pal[256];
    // Each component stays within 0 to 63, the range of a 6-bit DAC, so the values can come back
    // unchanged.
    for (int i = 0; i < 256; ++i) pal[i] = RGBUnit{uint8_t(i % 64), uint8_t(63 - i % 64), uint8_t(i / 4)};
    setpalette256(pal);
    ASSERT_EQ(trace.size(), 769u);  // one index write, then 768 data writes
    EXPECT_EQ(trace[0], (pc::PortAccess{true, 0x3C8, 0}));
    for (int i = 0; i < 768; ++i) {
        const RGBUnit& e = pal[i / 3];
        const uint8_t v = i % 3 == 0 ? e.red : i % 3 == 1 ? e.green : e.blue;
        ASSERT_EQ(trace[1 + i], (pc::PortAccess{true, 0x3C9, v})) << i;
    }

    trace.clear();
    RGBUnit back[256];
    getpalette256(back);
    ASSERT_EQ(trace.size(), 769u);
    EXPECT_EQ(trace[0], (pc::PortAccess{true, 0x3C7, 0}));
    EXPECT_EQ(std::memcmp(back, pal, sizeof pal), 0);

    uint8_t r, g, b;
    getpaletteatt(200, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{200 % 64, 63 - 200 % 64, 50}));
    // trace is a local, so the machine lets go of its address before the vector is destroyed.
    pc::machine().port_trace = nullptr;
}

}  // namespace
