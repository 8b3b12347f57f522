// What a host's keyboard hands the machine, whatever the keyboard is (SDL's, a browser's, a
// controller pressing keys): set-1 bytes as keys go down and up, the host's own hotkeys kept
// from the program, and every held key let go when the host loses the keyboard.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/host_link.h"
#include "set_one_keys.h"

namespace host {

class KeyFeed {
public:
    enum class Hotkey { none, fullscreen, screenshot };  // Alt+Enter, Alt+P

    // A key went down, or repeats while held (the keyboard's typematic: the make again). A
    // hotkey, and the key's later repeats and release, stay with the host: it is returned.
    Hotkey down(SetOneKey key, bool alt, bool repeat);
    // A key came up; a release of a key never reported down says nothing.
    void up(SetOneKey key);
    // The host lost the keyboard: what is held would otherwise stay down for the program.
    void release_all();
    // Hands in the bytes gathered since the last call, in order.
    void hand_in(pc::KeySink& keys);
    bool has_bytes() const { return !pending_.empty(); }

private:
    std::array<bool, 256> held_{};  // by make code, +128 for an extended key
    std::array<bool, 256> kept_{};  // taken by the host
    std::vector<uint8_t> pending_;
    void send(SetOneKey key, bool release);
};

}  // namespace host
