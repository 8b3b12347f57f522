// The processor's interrupt flag, the vector table and the delivery of keyboard interrupts.
#include "pc/machine.h"

namespace pc {

isr dos_getvect(uint8_t vector) { return machine().vectors[vector]; }

void dos_setvect(uint8_t vector, isr routine) { machine().vectors[vector] = routine; }

void disable() { machine().interrupt_flag = false; }

void enable() { machine().interrupt_flag = true; }

bool interrupts_enabled() { return machine().interrupt_flag; }

void call_as_interrupt(isr routine) {
    // PUSHF saves the flags; the routine's IRET pops them again.
    Machine& m = machine();
    const bool flags = m.interrupt_flag;
    if (routine) routine();
    m.interrupt_flag = flags;
}

void raise_interrupt(uint8_t vector) {
    Machine& m = machine();
    const bool flags = m.interrupt_flag;
    m.interrupt_flag = false;  // the processor enters an interrupt with interrupts off
    if (isr routine = m.vectors[vector]) routine();
    m.interrupt_flag = flags;
}

void deliver_interrupts(std::size_t most) {
    Machine& m = machine();
    for (std::size_t n = 0; n < most && !m.keyboard_queue.empty() && m.interrupt_flag && !m.keyboard_in_service; ++n) {
        m.port60 = m.keyboard_queue.front();
        m.keyboard_queue.pop_front();
        m.keyboard_in_service = true;
        ++m.serviced;
        raise_interrupt(9);
    }
}

}  // namespace pc
