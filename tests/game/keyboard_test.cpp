#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/game.h"
#include "pc/machine.h"
#include "support/folder.h"
#include "support/null_host.h"

namespace {

using namespace zorvane;

// The eleven flags the routine drives, in the order of the bindings table, Esc last.
volatile unsigned char* const driven[11] = {&up1, &left1, &right1, &charge1, &fire1,
                                            &up2, &left2, &right2, &charge2, &fire2, &esc};

std::string flags() {
    std::string out;
    for (volatile unsigned char* f : driven) out += static_cast<char>('0' + *f);
    return out;
}

struct Keypress : ::testing::Test {
    PoweredMachine m;
    std::vector<pc::PortAccess> trace;
    void SetUp() override {
        resetgame();
        std::memcpy(keys, kb::default_bindings, sizeof keys);
        pc::machine().port_trace = &trace;
    }
    void TearDown() override { pc::machine().port_trace = nullptr; }
    // The routine as the keyboard interrupt runs it, for each byte.
    void bytes(std::initializer_list<uint8_t> list) {
        for (uint8_t b : list) {
            pc::machine().port60 = b;
            keypress();
        }
    }
};

TEST_F(Keypress, OneReadAndOneEndOfInterruptPerByte) {
    bytes({0x1E});
    const std::vector<pc::PortAccess> expected = {{false, 0x60, 0x1E}, {true, 0x20, 0x20}};
    EXPECT_EQ(trace, expected);
}

// Bytes in, flags out (turbo, left, right, charge, fire for each player, then Esc).
TEST_F(Keypress, ByteCases) {
    struct Case { const char* what; std::vector<uint8_t> bytes; const char* flags; };
    const Case cases[] = {
        {"press", {0x1E}, "01000000000"},
        {"press and release", {0x1E, 0x9E}, "00000000000"},
        {"auto-repeat keeps it down", {0x1E, 0x1E, 0x1E}, "01000000000"},
        {"two keys of two players", {0x2A, 0x36}, "00001000010"},
        {"release of a key never pressed", {0xB6}, "00000000000"},
        {"Esc is fixed", {0x01}, "00000000001"},
        {"an unbound key changes nothing", {0x1E, 0x39, 0xB9}, "01000000000"},
        {"0xE0 is the break of code 96", {0x48, 0xE0, 0x48}, "00000100000"},
    };
    for (const Case& c : cases) {
        resetgame();
        for (uint8_t b : c.bytes) bytes({b});
        EXPECT_EQ(flags(), c.flags) << c.what;
    }
}

TEST_F(Keypress, OneCodeCanDriveSeveralActions) {
    keys[4] = 0x39;  // both fire keys on Space
    keys[9] = 0x39;
    keys[0] = 0x01;  // and player 1's turbo on Esc
    bytes({0x39});
    EXPECT_EQ(flags(), "00001000010");
    bytes({0x01});
    EXPECT_EQ(flags(), "10001000011");
    bytes({0xB9, 0x81});
    EXPECT_EQ(flags(), "00000000000");
}

TEST_F(Keypress, PrefixAndZeroBytesDriveWhatIsBoundToThem) {
    std::memset(keys, 0, sizeof keys);  // no bindings file: everything on 0
    bytes({0x00});
    EXPECT_EQ(flags(), "11111111110");
    bytes({0x80});
    EXPECT_EQ(flags(), "00000000000");
    keys[2] = 96;
    bytes({0x60});
    EXPECT_EQ(flags(), "00100000000");
    bytes({0xE0});  // a prefix releases whatever is bound to 96
    EXPECT_EQ(flags(), "00000000000");
    keys[3] = 0xA0;  // bit 7 set in the file: no byte can ever match it
    for (int b = 0; b < 256; ++b) {
        bytes({static_cast<uint8_t>(b)});
        ASSERT_EQ(charge1, 0) << b;
    }
}

TEST_F(Keypress, TheSnapshotFlagsAreNotTouched) {
    lup1 = 1;
    lfire2 = 1;
    bytes({0x91, 0xB6});
    EXPECT_EQ(lup1, 1);
    EXPECT_EQ(lfire2, 1);
}

// kb_ready takes vector 9 over, kb_reset gives it back and runs the old routine once.
struct Vector : Keypress {
    static inline int calls = 0;
    static inline bool enabled_inside = false;
    static void system_routine() {
        ++calls;
        enabled_inside = pc::interrupts_enabled();
    }
};

TEST_F(Vector, ReadyInstallsResetRestoresAndCallsTheOldRoutineOnce) {
    calls = 0;
    pc::dos_setvect(9, system_routine);
    EXPECT_EQ(kb_ready(), 0);
    EXPECT_EQ(pc::dos_getvect(9), &keypress);
    EXPECT_EQ(calls, 0);
    // Bytes now reach keypress and nothing else.
    m.host.bytes = {0x1E};
    pc::delay(0);
    EXPECT_EQ(left1, 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(kb_reset(), 0);
    EXPECT_EQ(pc::dos_getvect(9), &system_routine);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(enabled_inside);
    EXPECT_EQ(left1, 1);  // a key held at the end stays set until the next resetgame
}

TEST_F(Vector, TypingDuringAMatchFillsNoKeyBuffer) {
    kb_ready();
    m.host.bytes = {0x1E, 0x9E, 0x30, 0xB0};
    pc::delay(0);
    EXPECT_TRUE(pc::machine().key_buffer.empty());
    kb_reset();
}

// Bindings files on a drive of their own.
struct Bindings : ::testing::Test {
    support::Folder dir{"kbd", false};
    PoweredMachine m{pc::Settings{0, pc::Drive{dir.path.string(), {}}}};
    void SetUp() override { std::memset(keys, 0, sizeof keys); }
    void write(const std::vector<uint8_t>& bytes) const { dir.write(kb::bindings_file, {bytes.begin(), bytes.end()}); }
    static std::vector<uint8_t> table() { return {keys, keys + kb::slots}; }
};

TEST_F(Bindings, FilesOfAnyLength) {
    struct Case { const char* what; std::vector<uint8_t> file; std::vector<uint8_t> keys; };
    const Case cases[] = {
        {"ten bytes", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"four bytes", {0x11, 0x1E, 0x20, 0x1F}, {0x11, 0x1E, 0x20, 0x1F, 0, 0, 0, 0, 0, 0}},
        {"twelve bytes", {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 7, 7}, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
        {"raw bytes, no line ends", {10, 13, 26, 0x80, 0, 13, 10, 26, 255, 1}, {10, 13, 26, 0x80, 0, 13, 10, 26, 255, 1}},
        {"empty", {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::memset(keys, 0, sizeof keys);
        write(c.file);
        readsetup();
        EXPECT_EQ(table(), c.keys) << c.what;
    }
}

TEST_F(Bindings, AMissingFileLeavesEveryBindingZero) {
    readsetup();
    EXPECT_EQ(table(), std::vector<uint8_t>(10, 0));
}

TEST_F(Bindings, TheFileIsClosedAgain) {
    write({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    for (int i = 0; i < 300; ++i) readsetup();  // more than DOS has handles
    EXPECT_EQ(table()[9], 10);
    for (int fd : pc::machine().handles) EXPECT_LT(fd, 0);
}

}  // namespace
