#include "kbvector.h"

namespace {
constexpr uint8_t keyboard_vector = 9;
}

pc::isr oldhandler = nullptr;

// Must alternate with kb_reset: a second call in a row would save keypress itself.
int kb_ready() {
    oldhandler = pc::dos_getvect(keyboard_vector);
    pc::dos_setvect(keyboard_vector, keypress);
    return 0;
}

// The system's routine is called once as if by an interrupt, so it sees the keyboard again.
int kb_reset() {
    pc::dos_setvect(keyboard_vector, oldhandler);
    pc::call_as_interrupt(oldhandler);
    return 0;
}
