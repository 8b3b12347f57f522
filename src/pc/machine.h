// The machine's insides, shared by its own files (video, keyboard, dos, clock) and by tests
// that look at the hardware directly. Programs and hosts do not include this.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "pc/host_link.h"
#include "pc/pc.h"

namespace pc {

struct PortAccess {
    bool write;
    uint16_t port;
    uint8_t value;
    bool operator==(const PortAccess&) const = default;
};

struct KeyPress {
    uint8_t scan;
    uint8_t character;
};

struct Machine {
    Host* host = nullptr;
    Settings settings;

    // Time and pace.
    int64_t now_ns = 0;
    int64_t last_slot_ns = 0;
    uint64_t copies = 0;
    uint64_t steps = 0;  // bus points so far

    // Video.
    uint8_t mode = mode_text;
    std::array<uint8_t, video_memory_size> video{};
    std::array<RGB, 256> dac{};
    uint8_t dac_write_index = 0, dac_write_component = 0;
    uint8_t dac_read_index = 0, dac_read_component = 0;
    std::array<uint16_t, text_columns * text_rows> text{};
    uint8_t cursor_row = 0, cursor_column = 0;
    uint8_t teletype_colour = 15;  // foreground of teletype text in mode 13h
    uint64_t version = 1;
    uint64_t handed_version = 0;  // the version the host was last handed

    // Keyboard controller, interrupt controller, processor.
    std::deque<uint8_t> keyboard_queue;  // bytes the keyboard has sent, not yet taken
    uint8_t port60 = 0;                  // the byte the controller holds
    bool keyboard_in_service = false;    // interrupt line 1 awaits its end-of-interrupt
    bool interrupt_flag = true;
    uint64_t serviced = 0;               // keyboard interrupts delivered so far
    std::array<isr, 256> vectors{};

    // The BIOS keyboard routine's state and its key buffer.
    std::deque<KeyPress> key_buffer;     // at most key_buffer_slots entries
    bool shift_left = false, shift_right = false, ctrl = false, alt = false;
    bool caps_lock = false, num_lock = false, caps_held = false, num_held = false;
    bool extended_prefix = false;

    // DOS.
    std::vector<int> handles;            // handle - first_file_handle -> host descriptor, -1 free
    // The temporary files this run made, each by name with a descriptor of its own that holds
    // the file from its making until it is renamed or deleted, its handle closed or not.
    std::vector<std::pair<std::string, int>> held_files;
    int16_t console_pending = -1;        // the scan code owed after a 0 from the console
    std::string error_line;              // standard error, until its line is complete
    std::string file_error;              // why the last file call that failed failed
    std::vector<FindEntry> found;        // what the search of find first found
    std::size_t next_found = 0;          // the next of them find next hands out

    // Tests may watch the port traffic.
    std::vector<PortAccess>* port_trace = nullptr;
};

constexpr std::size_t key_buffer_slots = 16;
constexpr int16_t first_file_handle = 5;

// The one machine. Programs are DOS programs: there is one machine per run.
Machine& machine();

// Builds a fresh machine on `host` without running anything (run() does this first).
void power_on(Host& host, const Settings& settings);
// Closes what the last run left open.
void power_off();

// Lets the outside world in: pump the host, then deliver pending keyboard interrupts (at most
// `most` of them).
void bus_point(BusKind kind, std::size_t most = SIZE_MAX);
// Delivers keyboard bytes while the interrupt flag is set and no keyboard interrupt is in service.
void deliver_interrupts(std::size_t most = SIZE_MAX);
// What the processor does on a hardware interrupt: flags pushed, interrupts off, routine called.
void raise_interrupt(uint8_t vector);

// The console's wait for a key in the BIOS key buffer. Bus point.
void wait_for_key();
// A whole-screen copy waits for its slot at the machine's pace.
void wait_for_copy_slot();
// The VGA DAC behind ports 0x3C7, 0x3C8 and 0x3C9.
void dac_write_port(uint16_t port, uint8_t value);
uint8_t dac_read_port();

// The BIOS parts that live on the vector table at power-on.
void bios_keyboard_routine();
void load_default_palette();
RGB default_palette_entry(uint8_t index);
void close_all_files();


}  // namespace pc
