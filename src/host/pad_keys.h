// Game controllers as keys of the machine's keyboard, for any host that reads controllers (SDL's
// game controllers, a browser's gamepads): each controller plays one player and presses that
// player's keys, through the same key feed as the keyboard.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <vector>

#include "host/key_feed.h"
#include "host/set_one_keys.h"

namespace host {

// The buttons a controller's standard layout has, by place: south is A on most controllers.
enum class PadButton { south, east, west, north, back, start, left_shoulder, right_shoulder,
                       dpad_up, dpad_down, dpad_left, dpad_right };

// The keys one player's controller presses.
struct PadPlayerKeys {
    SetOneKey turn_left{}, turn_right{}, fire{}, charge{}, turbo{};
};

// What the controllers press: Start and Back on any controller, and each player's own keys.
// A key without a code (make 0) is not pressed.
struct PadKeyMap {
    SetOneKey start{}, back{};
    std::array<PadPlayerKeys, 2> players{};
    bool presses_anything() const;
};

class PadKeys {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int most_pads = 8;
    // Start held this long pauses, or goes on.
    static constexpr Clock::duration pause_hold = std::chrono::seconds(1);

    // `first_player`: the player (0 or 1) the first controller connected plays; the second
    // plays the other, and any further one only Start and Back.
    PadKeys(KeyFeed& feed, const PadKeyMap& keys, int first_player);

    // `pad` names a controller from its connection to its removal (SDL's instance id, a
    // gamepad's index). Calls for a controller not connected are ignored.
    void connected(int pad);
    // Lets go of what it held.
    void disconnected(int pad);
    // A button's state; the same state again changes nothing, so a host may report it at every poll.
    void button(int pad, PadButton button, bool pressed, Clock::time_point now);
    // The left stick across, -1 (full left) to 1 (full right).
    void stick(int pad, double x);
    // True once for each time Start has been held for `pause_hold`.
    bool take_pause(Clock::time_point now);
    // When the next take_pause is due if nothing changes, so that a waiting host wakes for it.
    std::optional<Clock::time_point> pause_due() const;
    // The player a controller plays (0 or 1), -1 for none; for tests and messages.
    int player_of(int pad) const;

private:
    struct Pad {
        int id = 0;
        int player = -1;
        unsigned buttons = 0;  // a bit a PadButton
        int turn = 0;          // the stick: -1 left, 0 resting, 1 right
        std::vector<SetOneKey> holding;
        std::optional<Clock::time_point> start_since;
        bool pause_told = false;
    };
    KeyFeed& feed_;
    PadKeyMap keys_;
    std::array<int, 2> player_order_;
    std::array<std::optional<Pad>, most_pads> pads_;  // the slot + 1 is its holder in the feed
    int slot_of(int pad) const;  // -1 when not connected
    void update(std::size_t slot);
};

// The stick's dead zone with hysteresis: it turns once pushed past `press` and stops once back
// within `release`, so that a resting or trembling stick sends nothing.
constexpr double stick_press = 0.5, stick_release = 0.3;
// The turn (-1, 0, 1) after `turn` for the stick at `x`.
int stick_turn(int turn, double x);

}  // namespace host
