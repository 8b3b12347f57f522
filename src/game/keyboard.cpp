// The game's own keyboard routine during a match, its place on vector 9, and the key bindings file.
#include "game/game.h"
#include "kb/bindings.h"
#include "kb/kbvector.h"
#include "pc/pc.h"

namespace zorvane {

namespace {

constexpr uint16_t keyboard_data = 0x60;
constexpr uint16_t interrupt_controller = 0x20;
constexpr uint8_t end_of_interrupt = 0x20;
constexpr uint8_t break_bit = 0x80;
constexpr unsigned char esc_code = 1;

pc::isr oldhandler = nullptr;  // the routine that was on vector 9 before kb_ready

}  // namespace

// Every byte is taken as it comes, prefixes included: bits 0-6 are the key, bit 7 set is its
// release. Each comparison stands on its own, so one key can drive several actions.
void keypress() {
    unsigned char stat = 0;
    unsigned char key = pc::inp(keyboard_data);
    if (key < break_bit)
        stat = 1;
    else
        key = static_cast<unsigned char>(key - break_bit);

    if (key == esc_code) esc = stat;
    if (key == keys[0]) up1 = stat;
    if (key == keys[1]) left1 = stat;
    if (key == keys[2]) right1 = stat;
    if (key == keys[3]) charge1 = stat;
    if (key == keys[4]) fire1 = stat;
    if (key == keys[5]) up2 = stat;
    if (key == keys[6]) left2 = stat;
    if (key == keys[7]) right2 = stat;
    if (key == keys[8]) charge2 = stat;
    if (key == keys[9]) fire2 = stat;

    pc::outp(interrupt_controller, end_of_interrupt);
}

int kb_ready() { return kb::kb_ready(keypress, oldhandler); }

int kb_reset() { return kb::kb_reset(oldhandler); }

// Nothing is checked: a missing file leaves every binding 0, a short one the rest 0.
void readsetup() {
    const int16_t handle = pc::dos_open(kb::bindings_file, pc::access_read_only);
    pc::dos_read(handle, keys, sizeof keys);
    pc::dos_close(handle);
}

}  // namespace zorvane
