#include "key_feed.h"

namespace host {

namespace {

constexpr SetOneKey enter = key_spelt("Enter"), p_key = key_spelt("P");

int slot(SetOneKey key) { return key.make + (key.extended ? 128 : 0); }

}  // namespace

void KeyFeed::send(SetOneKey key, bool release) {
    uint8_t bytes[2];
    const int n = set_one_bytes(key, release, bytes);
    pending_.insert(pending_.end(), bytes, bytes + n);
}

KeyFeed::Hotkey KeyFeed::down(SetOneKey key, bool alt, bool repeat) {
    if (key.make == 0 || kept_[slot(key)]) return Hotkey::none;
    if (alt && !repeat && (key == enter || key == p_key)) {
        kept_[slot(key)] = true;
        return key == enter ? Hotkey::fullscreen : Hotkey::screenshot;
    }
    held_[slot(key)] = true;
    send(key, false);
    return Hotkey::none;
}

void KeyFeed::up(SetOneKey key) {
    if (key.make == 0) return;
    if (kept_[slot(key)]) {
        kept_[slot(key)] = false;
        return;
    }
    if (!held_[slot(key)]) return;
    held_[slot(key)] = false;
    send(key, true);
}

void KeyFeed::release_all() {
    for (int i = 0; i < 256; ++i) {
        if (!held_[i]) continue;
        held_[i] = false;
        send(SetOneKey{static_cast<uint8_t>(i & 0x7F), i >= 128}, true);
    }
    kept_.fill(false);
}

void KeyFeed::hand_in(pc::KeySink& keys) {
    for (const uint8_t b : pending_) keys.key_byte(b);
    pending_.clear();
}

}  // namespace host
