/*
 * Feeds scripted key events to a KeyFeed and compares the bytes it hands out. Each case starts
 * with a fresh feed, plays its whole script, then empties the feed once into a recording sink, so
 * a single comparison covers both the bytes and their order. The first test looks keys up by name
 * and also counts the presses the host keeps; the second calls the feed directly to mix the
 * keyboard with numbered holders.
 */
#include "host/key_feed.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace host {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes one byte per call, so an extended press shows up as two entries: 0xE0, then 0x48 for Up.
struct Keys final : pc::KeySink {
    Bytes got;
    void key_byte(uint8_t b) override { got.push_back(b); }
};

struct Event {
    enum { down, repeat, up, lost } what;
    const char* key;
    // Passed along with down and repeat only. It is not worked out from earlier LAlt events, so a
    // script has to set it on each event that needs it.
    bool alt = false;
};

struct FeedCase {
    const char* what;
    std::vector<Event> events;
    // A release is the press code with bit 7 set: 0x1E becomes 0x9E, and for an extended key 0xE0
    // 0x48 becomes 0xE0 0xC8.
    Bytes bytes;
    int hotkeys;  // how many of the downs the host kept as its own
    bool help = false;  // the host has a key help on F1
};

TEST(KeyFeed, TurnsKeysIntoSetOneBytes) {
    const FeedCase cases[] = {
        {"a press, its typematic and its release",
         {{Event::down, "A"}, {Event::repeat, "A"}, {Event::up, "A"}}, {0x1E, 0x1E, 0x9E}, 0},
        {"an extended key has its prefix on both bytes", {{Event::down, "Up"}, {Event::up, "Up"}},
         {0xE0, 0x48, 0xE0, 0xC8}, 0},
        {"a release never reported down says nothing", {{Event::up, "B"}}, {}, 0},
        {"losing the keyboard lets go of what is held, once",
         {{Event::down, "LShift"}, {Event::down, "Right"}, {Event::lost, ""}, {Event::up, "LShift"}},
         {0x2A, 0xE0, 0x4D, 0xAA, 0xE0, 0xCD}, 0},
        {"Alt+Enter and Alt+P stay with the host, repeats and releases too",
         {{Event::down, "LAlt", true}, {Event::down, "Enter", true}, {Event::repeat, "Enter", true},
          {Event::up, "Enter"}, {Event::down, "P", true}, {Event::up, "LAlt"}, {Event::up, "P"},
          {Event::down, "Enter"}},
         {0x38, 0xB8, 0x1C}, 2},
        {"the keypad's Enter is no hotkey", {{Event::down, "KpEnter", true}}, {0xE0, 0x1C}, 0},
        {"F1 is the program's where the host has no help", {{Event::down, "F1"}, {Event::up, "F1"}}, {0x3B, 0xBB}, 0},
        {"with a help F1 stays with the host, its repeats and release too, with Alt or without",
         {{Event::down, "F1"}, {Event::repeat, "F1"}, {Event::up, "F1"}, {Event::down, "LAlt", true},
          {Event::down, "F1", true}, {Event::up, "F1"}, {Event::up, "LAlt"}, {Event::down, "F2"}},
         {0x38, 0xB8, 0x3C}, 2, true},
    };
    for (const auto& c : cases) {
        KeyFeed feed;
        // Set before the first event, because it decides whether F1 yields bytes or counts as a
        // hotkey.
        feed.keep_help_key(c.help);
        int hotkeys = 0;
        for (const Event& e : c.events) {
            uint8_t code = 0;
            bool extended = false;
            if (e.what != Event::lost) {
                // An unknown name ends the whole test here, rather than feeding code 0 to the
                // case.
                ASSERT_TRUE(key_by_name(e.key, code, extended)) << e.key;
            }
            const SetOneKey key{code, extended};
            // Repeats are counted too, yet Enter, its repeat and P with Alt must give 2: a kept
            // key's repeat yields no bytes and reports no hotkey either.
            if (e.what == Event::down || e.what == Event::repeat)
                hotkeys += feed.down(key, e.alt, e.what == Event::repeat) != KeyFeed::Hotkey::none;
            else if (e.what == Event::up)
                feed.up(key);
            else
                feed.release_all();
        }
        Keys keys;
        feed.hand_in(keys);
        EXPECT_EQ(keys.got, c.bytes) << c.what;
        EXPECT_EQ(hotkeys, c.hotkeys) << c.what;
        EXPECT_FALSE(feed.has_bytes()) << c.what;
    }
}

// A controller holds keys beside the keyboard (holder 1 and up): one key to the program.
TEST(KeyFeed, HoldersOfOneKeyMakeItOnceAndBreakItWhenTheLastLetsGo) {
    constexpr SetOneKey a = key_spelt("A"), up = key_spelt("Up");
    const struct {
        const char* what;
        // down and up act for the keyboard; hold and let_go name their holder by number.
        std::function<void(KeyFeed&)> events;
        Bytes bytes;
    } cases[] = {
        {"keyboard first, controller second, keyboard lets go first",
         [&](KeyFeed& f) { f.down(a, false, false); f.hold(a, 1); f.up(a); f.let_go(a, 1); }, {0x1E, 0x9E}},
        {"controller first, keyboard second, controller lets go first",
         [&](KeyFeed& f) { f.hold(up, 2); f.down(up, false, false); f.let_go(up, 2); f.up(up); },
         {0xE0, 0x48, 0xE0, 0xC8}},
        {"two controllers", [&](KeyFeed& f) { f.hold(a, 1); f.hold(a, 2); f.let_go(a, 2); f.let_go(a, 1); },
         {0x1E, 0x9E}},
        {"a holder holding again or letting go of what it never held says nothing",
         [&](KeyFeed& f) { f.hold(a, 1); f.hold(a, 1); f.let_go(a, 2); f.up(a); f.let_go(a, 1); f.let_go(a, 1); },
         {0x1E, 0x9E}},
        {"the keyboard's typematic while a controller holds the key",
         [&](KeyFeed& f) {
             // The hold makes 0x1E, the keyboard's own press adds nothing, and its repeat adds the
             // second 0x1E. The key breaks only at the final up, since the keyboard still has it
             // when holder 1 lets go.
             f.hold(a, 1);
             f.down(a, false, false);
             f.down(a, false, true);
             f.let_go(a, 1);
             f.up(a);
         },
         {0x1E, 0x1E, 0x9E}},
        {"losing the keyboard lets go of the controllers' keys too",
         [&](KeyFeed& f) { f.hold(a, 1); f.down(up, false, false); f.release_all(); f.let_go(a, 1); f.up(up); },
         {0x1E, 0xE0, 0x48, 0x9E, 0xE0, 0xC8}},
        {"frozen, nothing new is taken but what is let go goes",
         [&](KeyFeed& f) {
             // Only A is down before the freeze, so its release still gives 0x9E. Up was refused
             // from both sides, so letting it go after the thaw gives no bytes.
             f.down(a, false, false);
             f.freeze(true);
             f.down(up, false, false);
             f.hold(up, 1);
             f.down(a, false, true);
             f.up(a);
             f.freeze(false);
             f.up(up);
             f.let_go(up, 1);
         },
         {0x1E, 0x9E}},
        {"holders out of range are no holders", [&](KeyFeed& f) { f.hold(a, 0); f.hold(a, 32); f.let_go(a, -1); }, {}},
    };
    for (const auto& c : cases) {
        KeyFeed feed;
        c.events(feed);
        Keys keys;
        feed.hand_in(keys);
        EXPECT_EQ(keys.got, c.bytes) << c.what;
    }
}

}  // namespace
}  // namespace host
