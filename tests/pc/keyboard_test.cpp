/*
 * Feeds scan codes to the emulated keyboard through the null host's byte queue and checks what
 * reaches the program. Bytes queued with send stay there until the program gets to a bus point
 * such as delay or halt, where the routine on vector 9 runs, reads port 0x60 and signals the end
 * of the interrupt on port 0x20. The test routines leave what they read in one shared vector,
 * emptied before a test starts. The last two tests set no vector of their own, so the BIOS routine
 * turns scan codes into console characters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "pc/pc.h"
#include "support/null_host.h"

namespace {

std::vector<uint8_t> seen;

void reading_routine() {
    seen.push_back(pc::inp(0x60));
    pc::outp(0x20, 0x20);
}
// Leaves the interrupt in service, so that a test can send the end of interrupt itself and see
// what was held back.
void routine_without_eoi() { seen.push_back(pc::inp(0x60)); }
void routine_not_reading() { pc::outp(0x20, 0x20); }

struct Keyboard : ::testing::Test {
    PoweredMachine m;
    void SetUp() override { seen.clear(); }
    void send(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) m.host.bytes.push_back(b);
    }
};

TEST_F(Keyboard, BytesArriveInOrderAtBusPointsOnly) {
    pc::dos_setvect(9, reading_routine);
    send({0x1E, 0x9E, 0xE0, 0x48});
    EXPECT_TRUE(seen.empty());  // nothing happens between bus points
    pc::delay(0);
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x1E, 0x9E, 0xE0, 0x48}));
}

TEST_F(Keyboard, NothingIsDeliveredWhileInterruptsAreOffOrTheLineIsInService) {
    pc::dos_setvect(9, routine_without_eoi);
    send({1, 2});
    // The flag and the line in service are tried in turn: with interrupts off neither byte comes,
    // after enable only 1 comes, and 2 needs the write to port 0x20 as well.
    pc::disable();
    pc::delay(0);
    EXPECT_TRUE(seen.empty());
    pc::enable();
    pc::delay(0);
    EXPECT_EQ(seen, (std::vector<uint8_t>{1}));  // no end of interrupt: the second byte waits
    pc::outp(0x20, 0x20);
    pc::delay(0);
    EXPECT_EQ(seen, (std::vector<uint8_t>{1, 2}));
}

TEST_F(Keyboard, ARoutineThatDoesNotReadThePortLosesTheByte) {
    pc::dos_setvect(9, routine_not_reading);
    send({0x10});
    pc::delay(0);
    pc::dos_setvect(9, reading_routine);
    send({0x11});
    pc::delay(0);
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x11}));
}

TEST_F(Keyboard, RoutinesRunWithInterruptsOffAndTheFlagComesBack) {
    // Static so that the lambdas can reach it without a capture. It starts true, so the later
    // check for false also proves that the routine ran.
    static bool flag_inside = true;
    pc::dos_setvect(9, [] {
        flag_inside = pc::interrupts_enabled();
        pc::inp(0x60);
        pc::outp(0x20, 0x20);
    });
    send({5});
    pc::delay(0);
    EXPECT_FALSE(flag_inside);
    EXPECT_TRUE(pc::interrupts_enabled());
    pc::call_as_interrupt([] { flag_inside = pc::interrupts_enabled(); });
    EXPECT_TRUE(flag_inside);  // PUSHF and a far call leave the flag as the caller had it
}

TEST_F(Keyboard, HaltReturnsOnceAnInterruptWasServiced) {
    pc::dos_setvect(9, reading_routine);
    send({0x39});
    pc::halt();
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x39}));
    // Bytes that arrived together still come one interrupt per halt: the program looks between.
    send({0x1E, 0x9E});
    pc::halt();
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x39, 0x1E}));
    pc::halt();
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x39, 0x1E, 0x9E}));
    EXPECT_THROW(pc::halt(), pc::RunEnd);  // the null host has nothing more to give
    pc::disable();
    pc::halt();  // with interrupts off it does not wait for ever
}

// Console characters, as the BIOS routine on vector 9 at power-on files them.
struct ConsoleCase {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> console;
};

TEST_F(Keyboard, BiosRoutineFilesCharactersForTheConsole) {
    // A release is the press code with bit 7 set, so 0x1E goes down and 0x9E comes up. In the caps
    // lock row the first 0x10 gives Q, the one under Shift gives q, and the digit stays 1.
    const ConsoleCase cases[] = {
        {"a letter", {0x1E, 0x9E}, {'a'}},
        {"shifted", {0x2A, 0x1E, 0x9E, 0xAA, 0x1E}, {'A', 'a'}},
        {"right shift digit", {0x36, 0x02, 0xB6}, {'!'}},
        {"caps lock", {0x3A, 0xBA, 0x10, 0x2A, 0x10, 0xAA, 0x02}, {'Q', 'q', '1'}},
        {"caps held does not toggle twice", {0x3A, 0x3A, 0xBA, 0x10}, {'Q'}},
        {"space enter esc", {0x39, 0x1C, 0x01}, {' ', 13, 27}},
        {"typematic repeat", {0x2D, 0x2D, 0x2D, 0xAD}, {'x', 'x', 'x'}},
        {"function key", {0x3B, 0xBB}, {0, 0x3B}},
        {"grey arrow", {0xE0, 0x48, 0xE0, 0xC8}, {0, 0x48}},
        {"fake shift around a grey key", {0xE0, 0x2A, 0xE0, 0x4B, 0x1E}, {0, 0x4B, 'a'}},
        {"keypad enter and slash", {0xE0, 0x1C, 0xE0, 0x35}, {13, '/'}},
        {"keypad without num lock", {0x48, 0x4A}, {0, 0x48, '-'}},
        {"keypad with num lock", {0x45, 0xC5, 0x48}, {'8'}},
        {"ctrl letter", {0x1D, 0x2E, 0x9D}, {3}},
        {"alt letter", {0x38, 0x2D, 0xB8}, {0, 0x2D}},
    };
    for (const auto& c : cases) {
        // A machine for each row, because some rows end with Caps Lock on or a key still down,
        // which would change the characters of the next.
        PoweredMachine fresh;
        for (uint8_t b : c.bytes) fresh.host.bytes.push_back(b);
        std::vector<uint8_t> got;
        try {
            // The loop has no count: dos_getch throws RunEnd once the queued bytes are used up,
            // and what was gathered by then is compared.
            for (;;) got.push_back(pc::dos_getch());
        } catch (const pc::RunEnd&) {
        }
        EXPECT_EQ(got, c.console) << c.what;
    }
}

TEST_F(Keyboard, TheKeyBufferHoldsSixteenKeys) {
    // Twenty presses with no read between them, so the last four find the buffer full and its size
    // stays at 16.
    for (int i = 0; i < 20; ++i) send({0x1E});
    pc::delay(0);
    EXPECT_EQ(pc::machine().key_buffer.size(), 16u);
}

}  // namespace
