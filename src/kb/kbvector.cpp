#include "kb/kbvector.h"

namespace kb {

namespace {
constexpr uint8_t keyboard_vector = 9;
}

int kb_ready(pc::isr routine, pc::isr& oldhandler) {
    oldhandler = pc::dos_getvect(keyboard_vector);
    pc::dos_setvect(keyboard_vector, routine);
    return 0;
}

// The system's routine is called once as if by an interrupt, so it sees the keyboard again.
int kb_reset(pc::isr oldhandler) {
    pc::dos_setvect(keyboard_vector, oldhandler);
    pc::call_as_interrupt(oldhandler);
    return 0;
}

}  // namespace kb
