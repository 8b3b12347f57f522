// What a host's keyboard hands the machine, whatever the keyboard is (SDL's, a browser's, a
// controller pressing keys): set-1 bytes as keys go down and up, the host's own hotkeys kept
// from the program, and every held key let go when the host loses the keyboard.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/host_link.h"
#include "host/set_one_keys.h"

namespace host {

class KeyFeed {
public:
    // Alt+Enter, Alt+P, Alt+L, and F1 where the host has a key help (keep_help_key).
    enum class Hotkey { none, fullscreen, screenshot, overlay, help };

    // Who holds a key besides the keyboard: controllers, numbered from 1. A key held by several
    // is one key to the program: its make when the first takes it, its break when the last lets go.
    static constexpr int most_holders = 31;

    // A key of the keyboard went down, or repeats while held (the keyboard's typematic: the make
    // again). A hotkey, and the key's later repeats and release, stay with the host: it is returned.
    Hotkey down(SetOneKey key, bool alt, bool repeat);
    // A key of the keyboard came up; a release of a key never reported down says nothing.
    void up(SetOneKey key);
    // Holder 1 to most_holders takes a key or lets it go; a key it does not hold is let go of silently.
    void hold(SetOneKey key, int holder);
    void let_go(SetOneKey key, int holder);
    // The host lost the keyboard: what is held would otherwise stay down for the program. Every
    // holder's keys go, the controllers' too, whose releases may be lost with it.
    void release_all();
    // While the machine is paused nothing new is taken (a key pressed then is not pressed for
    // the program), but what is let go still goes, so that nothing stays down after it.
    void freeze(bool frozen) { frozen_ = frozen; }
    // F1 calls up the host's key help and never reaches the program; without a help it is the
    // program's, as any key.
    void keep_help_key(bool kept) { help_key_ = kept; }
    // Hands in the bytes gathered since the last call, in order.
    void hand_in(pc::KeySink& keys);
    bool has_bytes() const { return !pending_.empty(); }

private:
    std::array<uint32_t, 256> held_{};  // by make code, +128 for an extended key: a bit a holder
    std::array<bool, 256> kept_{};      // taken by the host
    std::vector<uint8_t> pending_;
    bool frozen_ = false;
    bool help_key_ = false;
    void send(SetOneKey key, bool release);
    void take(SetOneKey key, int holder, bool make_again);
    void drop(SetOneKey key, int holder);
};

}  // namespace host
