// Game controllers in the window host, on a virtual X display: SDL's virtual joysticks stand in
// for real ones, and come to the window host as a real one would.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game/game.h"
#include "game/title.h"
#include "host/pad_layout.h"
#include "setup/zrvsetup.h"
#include "support/in_process_window.h"

namespace {

using namespace in_process;

// The game's keys: player 1 on W A D S and left Shift, player 2 on the cursor keys and right
// Shift, as the default bindings file has them; Start is Space, Back is Esc.
host::PadKeyMap game_keys() {
    host::PadKeyMap m;
    m.start = host::key_spelt("Space");
    m.back = host::key_spelt("Esc");
    m.players[0] = {host::key_spelt("A"), host::key_spelt("D"), host::key_spelt("LShift"), host::key_spelt("S"),
                    host::key_spelt("W")};
    m.players[1] = {host::key_spelt("Left"), host::key_spelt("Right"), host::key_spelt("RShift"),
                    host::key_spelt("Down"), host::key_spelt("Up")};
    return m;
}

struct Pads : OnDisplay {
    void open_with(host::PadKeyMap keys, int pad_player = 1) {
        host::Options o;
        host::WindowOptions w;
        w.scale = 1;
        o.pad_keys = keys;
        w.pad_player = pad_player;
        ASSERT_NO_FATAL_FAILURE(open(o, w));
    }
};

TEST_F(Pads, AButtonGivesTheBoundBytesAtTheNextBusPoint) {
    ASSERT_NO_FATAL_FAILURE(open_with(game_keys()));
    Pad first, second;
    ASSERT_TRUE(first.plugged() && second.plugged()) << SDL_GetError();
    EXPECT_EQ(pumped(), Bytes{});  // plugged in: nothing pressed
    first.button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(pumped(), Bytes{0x2A});  // player 1 fires: left Shift
    second.button(SDL_CONTROLLER_BUTTON_X, true);
    EXPECT_EQ(pumped(), (Bytes{0xE0, 0x50}));  // player 2 charges: Down
    second.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_EQ(pumped(), (Bytes{0xE0, 0x4B}));  // and turns left
    first.button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(pumped(), Bytes{0xAA});
    second.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    EXPECT_EQ(pumped(), (Bytes{0xE0, 0xCB}));
    first.button(SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_EQ(pumped(), Bytes{0x01});  // Esc, whoever presses it
}

TEST_F(Pads, TheFirstControllerPlaysPlayerTwoWhenAskedTo) {
    ASSERT_NO_FATAL_FAILURE(open_with(game_keys(), 2));
    Pad first, second;
    pumped();
    first.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    EXPECT_EQ(pumped(), (Bytes{0xE0, 0x48}));  // turbo: player 2's Up
    second.button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(pumped(), Bytes{0x11});  // and player 1's W
}

// The stick as SDL reports it, from -32768 to 32767: it turns past half way, and stops once back
// within 0.3 of the middle.
TEST_F(Pads, TheSticksDeadZoneHasHysteresis) {
    ASSERT_NO_FATAL_FAILURE(open_with(game_keys()));
    Pad pad;
    pumped();
    const struct {
        int16_t x;
        Bytes bytes;
    } steps[] = {
        {3000, {}},          {-15000, {}},     {16400, {0x20}},  {12000, {}},   {16400, {}},
        {9000, {0xA0}},      {-16000, {}},     {-32768, {0x1E}}, {-10500, {}},  {-9500, {0x9E}},
        {32767, {0x20}},     {-32768, {0xA0, 0x1E}},              {0, {0x9E}},
    };
    for (const auto& s : steps) {
        pad.stick(s.x);
        EXPECT_EQ(pumped(), s.bytes) << "stick at " << s.x;
    }
}

TEST_F(Pads, AnUnpluggedControllerLetsGoOfWhatItHeldAndOneKeyHeldTwiceIsOneKey) {
    ASSERT_NO_FATAL_FAILURE(open_with(game_keys()));
    Pad pad;
    pumped();
    pad.button(SDL_CONTROLLER_BUTTON_X, true);  // player 1 charges: S
    EXPECT_EQ(pumped(), Bytes{0x1F});
    pad.stick(-30000);  // and turns left: A
    EXPECT_EQ(pumped(), Bytes{0x1E});
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A);  // the keyboard holds A too
    EXPECT_EQ(pumped(), Bytes{});
    pad.unplug();
    EXPECT_EQ(pumped(), Bytes{0x9F}) << "A stays down while the keyboard holds it";
    push_key(SDL_KEYUP, SDL_SCANCODE_A);
    EXPECT_EQ(pumped(), Bytes{0x9E});
}

// A host around the window host that plays the controllers by what it sees of the game: the
// player's part, looking at the screen and the ships instead of with eyes.
struct Player final : pc::Host {
    host::WindowHost& window;
    std::function<void(const pc::BusPoint&)> look;
    Bytes handed;  // every byte the window host handed in
    explicit Player(host::WindowHost& w) : window(w) {}
    void pump(const pc::BusPoint& at, pc::KeySink& keys) override {
        look(at);
        struct Seen final : pc::KeySink {
            pc::KeySink& next;
            Bytes& seen;
            Seen(pc::KeySink& n, Bytes& s) : next(n), seen(s) {}
            void key_byte(uint8_t b) override {
                seen.push_back(b);
                next.key_byte(b);
            }
        } seen(keys, handed);
        window.pump(at, seen);
    }
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override {
        return window.wait(kind, at, until_ns);
    }
    void copied(const pc::ScreenView& screen, const pc::BusPoint& at) override { window.copied(screen, at); }
    void screen_changed(const pc::ScreenView& screen) override { window.screen_changed(screen); }
    void finished(const pc::ScreenView& screen) override { window.finished(screen); }
};

// Player 1 charges to the limit, lets the shell go by itself and bursts it at once, beside its own
// ship, until it is destroyed; player 2 turns left with the stick, player 1 right with the D-pad.
TEST_F(Pads, TwoControllersSteerBothShipsThroughAMatchToADestruction) {
    ASSERT_NO_FATAL_FAILURE(open_with(game_keys()));
    Pad one, two;
    ASSERT_TRUE(one.plugged() && two.plugged()) << SDL_GetError();
    Player player(*window);
    enum { title, charge, fly, burst, destroyed } phase = title;
    uint64_t match_start = 0, bursts = 0;
    float first_heading[2] = {0, 0};
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    player.look = [&](const pc::BusPoint& at) {
        using zorvane::s, zorvane::b;
        if (std::chrono::steady_clock::now() > give_up) throw pc::RunEnd{1, "the match went on too long"};
        const uint64_t frame = at.copies - match_start;
        // The title again, with nobody pressing Back: a ship was destroyed.
        if (phase != title && at.kind == pc::BusKind::console) {
            phase = destroyed;
            throw pc::RunEnd{0, ""};
        }
        switch (phase) {
        case title:
            if (at.kind == pc::BusKind::console && match_start == 0) {
                one.button(SDL_CONTROLLER_BUTTON_START, true);
                match_start = at.copies;
            } else if (match_start != 0 && frame >= 1) {
                one.button(SDL_CONTROLLER_BUTTON_START, false);
                first_heading[0] = s[0].deg, first_heading[1] = s[1].deg;
                two.stick(-32768);
                one.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
                phase = charge;
            }
            break;
        case charge:
            one.button(SDL_CONTROLLER_BUTTON_X, s[0].charging == 0);
            if (s[0].charging != 0) phase = fly;
            if (frame >= 20) two.stick(0), one.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
            break;
        case fly:  // charged to the limit, the shell leaves by itself
            one.button(SDL_CONTROLLER_BUTTON_X, false);
            if (frame >= 20) two.stick(0), one.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
            if (b[0].on) phase = burst, one.button(SDL_CONTROLLER_BUTTON_A, true);
            break;
        case burst:
            if (!b[0].on) {
                one.button(SDL_CONTROLLER_BUTTON_A, false);
                ++bursts;
                phase = charge;
            }
            break;
        case destroyed: break;
        }
    };
    pc::Settings settings;
    settings.drive.writable = folder.path.string();
    std::string ended;
    EXPECT_EQ(pc::run(player, settings, zorvane::zorvane_main, &ended), 0) << ended;
    EXPECT_EQ(phase, destroyed);
    EXPECT_GE(bursts, 2u);
    EXPECT_EQ(zorvane::s[0].damage, 1.0f) << "a ship's explosion leaves it at 1";
    EXPECT_EQ(zorvane::s[1].damage, 2.0f) << "player 2 out of reach of every blast";
    EXPECT_GT(zorvane::s[1].deg, first_heading[1]) << "player 2 turned left";
    EXPECT_LT(zorvane::s[0].deg, first_heading[0]) << "player 1 turned right";
}

// The setup program tells the host of no controller keys: whatever a controller does, the
// program gets nothing, and its first prompt still waits.
TEST_F(Pads, TheSetupProgramGetsNothingFromControllers) {
    host::Options o;
    host::WindowOptions w;
    w.scale = 1;  // no pad keys: what the zrvsetup executable gives
    w.no_hold = true;
    ASSERT_NO_FATAL_FAILURE(open(o, w));
    Pad pad;
    Player player(*window);
    int looks = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    player.look = [&](const pc::BusPoint&) {
        ++looks;
        pad.button(SDL_CONTROLLER_BUTTON_START, looks % 2 == 0);
        pad.button(SDL_CONTROLLER_BUTTON_A, looks % 2 == 1);
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, looks % 2 == 0);
        pad.stick(looks % 2 == 0 ? -32768 : 32767);
        if (std::chrono::steady_clock::now() > until) throw pc::RunEnd{0, ""};
    };
    pc::Settings settings;
    settings.drive.writable = folder.path.string();
    const std::string before = folder.read("zorvane.kbd");
    pc::run(player, settings, zrvsetup::zrvsetup_main);
    EXPECT_GT(looks, 4);
    EXPECT_EQ(player.handed, Bytes{});
    EXPECT_EQ(folder.read("zorvane.kbd"), before);
}

}  // namespace
