// The I/O ports the programs use: keyboard data, the interrupt controller, the DAC.
#include "pc/machine.h"

namespace pc {

namespace {
constexpr uint16_t keyboard_data = 0x60;
constexpr uint16_t pic_command = 0x20;
constexpr uint8_t end_of_interrupt = 0x20;

void trace(bool write, uint16_t port, uint8_t value) {
    Machine& m = machine();
    if (m.port_trace) m.port_trace->push_back(PortAccess{write, port, value});
}
}  // namespace

void outp(uint16_t port, uint8_t value) {
    Machine& m = machine();
    trace(true, port, value);
    switch (port) {
        case pic_command:
            // Non-specific end of interrupt: the keyboard is the only line in service.
            if (value == end_of_interrupt) m.keyboard_in_service = false;
            break;
        case 0x3C7:
        case 0x3C8:
        case 0x3C9: dac_write_port(port, value); break;
        default: break;
    }
}

uint8_t inp(uint16_t port) {
    Machine& m = machine();
    uint8_t value = 0xFF;  // nothing answers on an unknown port
    switch (port) {
        case keyboard_data: value = m.port60; break;
        case 0x3C9: value = dac_read_port(); break;
        default: break;
    }
    trace(false, port, value);
    return value;
}

}  // namespace pc
