/*
 * Turns key presses and releases into set-1 bytes, queued in pending_ until hand_in passes them
 * on. Each key has a word of holder bits, bit 0 for the keyboard and bits 1 to 31 for other
 * holders. A make is queued when that word leaves zero, a break when it returns to zero.
 */
#include "host/key_feed.h"

namespace host {

namespace {

constexpr SetOneKey enter = key_spelt("Enter"), p_key = key_spelt("P"), l_key = key_spelt("L"), f1 = key_spelt("F1");
constexpr int keyboard = 0;

// Make codes must stay below 128, or the two halves would overlap: extended 0x1C goes to 28 + 128
// = 156, which release_all splits again.
int slot(SetOneKey key) { return key.make + (key.extended ? 128 : 0); }

uint32_t bit(int holder) { return uint32_t{1} << holder; }

}  // namespace

void KeyFeed::send(SetOneKey key, bool release) {
    uint8_t bytes[2];
    const int n = set_one_bytes(key, release, bytes);
    pending_.insert(pending_.end(), bytes, bytes + n);
}

// The make goes out when nobody held the key before, or again when its own holder presses it
// again (the keyboard's typematic).
void KeyFeed::take(SetOneKey key, int holder, bool make_again) {
    uint32_t& holders = held_[slot(key)];
    const bool had = (holders & bit(holder)) != 0;
    if (holders == 0 || (had && make_again)) send(key, false);
    holders |= bit(holder);
}

void KeyFeed::drop(SetOneKey key, int holder) {
    uint32_t& holders = held_[slot(key)];
    if (!(holders & bit(holder))) return;
    holders &= ~bit(holder);
    if (holders == 0) send(key, true);
}

KeyFeed::Hotkey KeyFeed::down(SetOneKey key, bool alt, bool repeat) {
    if (key.make == 0 || kept_[slot(key)]) return Hotkey::none;
    // A repeat is no hotkey, so pressing Alt while Enter is already down leaves Enter's repeats to
    // the program.
    if (alt && !repeat && (key == enter || key == p_key || key == l_key)) {
        kept_[slot(key)] = true;
        return key == enter ? Hotkey::fullscreen : key == p_key ? Hotkey::screenshot : Hotkey::overlay;
    }
    // With Alt or without: Alt+F1 is no key of the program's either while the help is the host's.
    if (help_key_ && key == f1) {
        if (repeat) return Hotkey::none;
        kept_[slot(key)] = true;
        return Hotkey::help;
    }
    if (!frozen_) take(key, keyboard, true);
    return Hotkey::none;
}

void KeyFeed::up(SetOneKey key) {
    if (key.make == 0) return;
    // The mark decides, not Alt, which may have come up before this key.
    if (kept_[slot(key)]) {
        kept_[slot(key)] = false;
        return;
    }
    drop(key, keyboard);
}

void KeyFeed::hold(SetOneKey key, int holder) {
    if (key.make == 0 || holder < 1 || holder > most_holders || frozen_) return;
    take(key, holder, false);
}

void KeyFeed::let_go(SetOneKey key, int holder) {
    if (key.make == 0 || holder < 1 || holder > most_holders) return;
    drop(key, holder);
}

void KeyFeed::release_all() {
    for (int i = 0; i < 256; ++i) {
        // One break a key, however many hold it; a later let_go finds no bit and queues nothing.
        if (!held_[i]) continue;
        held_[i] = 0;
        send(SetOneKey{static_cast<uint8_t>(i & 0x7F), i >= 128}, true);
    }
    kept_.fill(false);
}

void KeyFeed::hand_in(pc::KeySink& keys) {
    for (const uint8_t b : pending_) keys.key_byte(b);
    pending_.clear();
}

}  // namespace host
