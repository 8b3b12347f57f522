#include "setup/zrvsetup.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "datafiles/datafiles.h"
#include "kb/bindings.h"
#include "kb/kbvector.h"
#include "pc/pc.h"

namespace zrvsetup {

unsigned char keys[kb::slots];
volatile unsigned char keystat;
volatile int16_t ki;
volatile int16_t waiting;
volatile unsigned char held[0x80];

namespace {

constexpr uint16_t keyboard_data = 0x60;
constexpr uint16_t interrupt_controller = 0x20;
constexpr uint8_t end_of_interrupt = 0x20;
constexpr uint8_t extended_prefix = 0xE0;
constexpr uint8_t pause_prefix = 0xE1;
using kb::bindings_file;
using kb::slots;
// The new bindings are written beside the old ones first, so a failed write leaves them whole,
// in a temporary file of the machine's naming that no other run writes to: this start, then its
// letters and digits. The game opens its files by their own names, never one of these.
constexpr char new_bindings_prefix[] = "zorvane.";
constexpr std::size_t new_bindings_start = sizeof new_bindings_prefix - 1;
constexpr std::size_t new_bindings_name_size = new_bindings_start + pc::temp_suffix_length + 1;

pc::isr oldhandler = nullptr;  // the routine that was on vector 9 before kb_ready

int kb_ready() { return kb::kb_ready(keypress, oldhandler); }
int kb_reset() { return kb::kb_reset(oldhandler); }

// Straight to the text screen at the cursor, not through standard output.
void cputs(const char* text) {
    while (*text) pc::bios_teletype(*text++);
}

template <typename... Args>
void cprintf(const char* format, Args... args) {
    char line[80];
    std::snprintf(line, sizeof line, format, args...);
    cputs(line);
}

// Why the last file call failed, as DOS says it; a short write is DOS's word for a full disk.
std::string failure(bool short_write = false) {
    const std::string why = pc::dos_extended_error();
    return why.empty() || short_write ? "the disk is full" : why;
}

// Whether a name is one the machine made for new bindings: the start, then only its letters and
// digits, so that a player's own file of that length is never taken for one.
bool new_bindings_name(const char* name) {
    if (std::strlen(name) != new_bindings_name_size - 1 ||
        std::strncmp(name, new_bindings_prefix, new_bindings_start) != 0)
        return false;
    for (const char* c = name + new_bindings_start; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))) return false;
    return true;
}

// A save cut short (the program killed, the power gone) leaves its new file behind: the next
// save clears them away. DOS tells a program what a folder holds through find first and find
// next, and the '?'s pick the names of a temporary file's length, which leaves zorvane.kbd out.
// Deleting touches the writable folder only, and only files there, never a link or what it
// points to. What cannot be deleted stays; it keeps no save from being made.
void remove_left_new_bindings() {
    const std::string pattern = new_bindings_prefix + std::string(pc::temp_suffix_length, '?');
    pc::FindEntry entry;
    for (int16_t found = pc::dos_findfirst(pattern.c_str(), 0, &entry); found == 0; found = pc::dos_findnext(&entry))
        if (new_bindings_name(entry.name)) pc::dos_delete(entry.name);
}

// The keys are saved, or the reason they could not be ("" when they were). Each step is checked
// before the next: the new file is made where nothing was, written, put on the disk and closed,
// and only then takes the old one's place, so that a failure, a crash or a power cut at any
// moment leaves the old keys or the new ones, whole.
std::string save_keys() {
    remove_left_new_bindings();
    char new_bindings_file[new_bindings_name_size];
    const int16_t o = pc::dos_create_temp(new_bindings_prefix, new_bindings_file, sizeof new_bindings_file);
    if (o < 0) return failure();
    std::string why;
    const int32_t written = pc::dos_write(o, keys, sizeof keys);
    if (written != static_cast<int32_t>(sizeof keys)) why = failure(written >= 0);
    if (why.empty() && pc::dos_commit(o) != 0) why = failure();
    if (pc::dos_close(o) != 0 && why.empty()) why = failure();
    if (why.empty() && pc::dos_rename(new_bindings_file, bindings_file) != 0) why = failure();
    if (why.empty()) return "";
    pc::dos_delete(new_bindings_file);
    return why;
}

}  // namespace

// Acts only while a prompt waits. A new press only ends the wait; the code is stored, passed on
// and shown when its break byte comes. While disarmed the byte is not taken from the port: the
// interrupt is only acknowledged, and the byte is dropped.
//
// Two kinds of byte are not keys of their own and are left alone, so that every key fills one
// slot and one prompt: the prefix of an extended key (its own code follows and is what the game
// matches), and the make bytes the keyboard repeats while a key is held, which would otherwise
// end the next prompts' waits before the player has pressed anything.
void keypress() {
    if (waiting) {
        pc::disable();
        keystat = 0;
        unsigned char key = pc::inp(keyboard_data);
        if (key == extended_prefix || key == pause_prefix) {
            // neither stored nor shown, and the wait goes on
        } else if (key < 0x80) {
            if (!held[key]) keystat = 1;
            held[key] = 1;
        } else {
            key = static_cast<unsigned char>(key - 0x80);
            held[key] = 0;
            // Ten slots: codes beyond the tenth are dropped, neither stored nor shown.
            if (ki < slots) {
                keys[ki] = key;
                ki = static_cast<int16_t>(ki + 1);
                pc::call_as_interrupt(oldhandler);
                cprintf("%d", key);
            } else {
                pc::call_as_interrupt(oldhandler);
            }
        }
        pc::enable();
    }
    pc::outp(interrupt_controller, end_of_interrupt);
}

void inputkey() {
    keystat = 0;
    waiting = 1;
    while (!keystat) pc::halt();
    pc::delay(500);
    waiting = 0;
}

int zrvsetup_main() {
    // A program's globals are 0 when it starts, also when it is started again in one process.
    keystat = 0;
    ki = 0;
    for (volatile unsigned char& h : held) h = 0;
    for (unsigned char& k : keys) k = 0;
    cputs("\n\rZorvane keys setup\n\r-------------------");
    waiting = 0;
    cputs("\n\n\rWait... initializing");
    pc::delay(500);
    kb_ready();
    for (int player = 1; player <= 2; ++player) {
        cprintf("\n\r\n\rPlayer %d\n\r--------\n\rTurbo boost:", player);
        inputkey();
        static const char* const prompts[] = {"\n\rTurn left:", "\n\rTurn right:", "\n\rCharge shell:",
                                              "\n\rFire shell:"};
        for (const char* prompt : prompts) {
            cputs(prompt);
            inputkey();
        }
    }
    pc::call_as_interrupt(oldhandler);
    kb_reset();
    ki = 0;
    while (ki < slots) {
        cprintf("\n\r%d", keys[ki]);
        ki = static_cast<int16_t>(ki + 1);
    }
    if (const std::string why = save_keys(); !why.empty()) {
        // Players must not leave believing their keys were kept: said on the screen, and with
        // its reason where a terminal or a log keeps it.
        cputs("\n\rThe keys could not be saved to zorvane.kbd");
        datafiles::tell("zrvsetup", "the keys could not be saved to zorvane.kbd in " + datafiles::current_folder() +
                                        ": " + why);
        return 1;
    }
    return 0;
}

}  // namespace zrvsetup
