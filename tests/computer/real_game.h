// The real game's frames, made in the test's own process from positions the test sets. At each
// frame's screen copy the players see the screen through sight, and what their hands hold goes
// into the game's key flags there, as the keyboard routine would write them at that bus point.
#pragma once

#include <cstdint>

#include "computer/player.h"
#include "game/game.h"
#include "game/pictures.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "sight/scene.h"

namespace real {

using namespace zorvane;

struct Game : pc::Host {
    computer::Player* players[2] = {nullptr, nullptr};  // nullptr: nobody presses that seat's keys
    sight::Sight sight;
    sight::Scene scene;  // the last copy's
    int frames = 0;
    unsigned char lost = 0;  // bit 0: player 1 destroyed, bit 1: player 2

    Game() {
        pc::power_on(*this, pc::Settings{0});
        pc::bios_set_mode(pc::mode_13h);
        pal();
        resetgame();
    }
    ~Game() override { pc::power_off(); }

    unsigned char frame() {
        ++frames;
        return lost |= matchframe();
    }

    void pump(const pc::BusPoint&, pc::KeySink&) override {}
    int64_t wait(pc::WaitKind, const pc::BusPoint& at, int64_t until_ns) override {
        return until_ns > at.time_ns ? until_ns : at.time_ns;
    }
    void copied(const pc::ScreenView& screen, const pc::BusPoint&) override {
        scene = sight.see(screen);
        for (int seat = 0; seat < 2; ++seat)
            if (players[seat]) hold(seat, players[seat]->play(scene));
    }
    void finished(const pc::ScreenView&) override {}

    static void hold(int seat, const computer::Hands& h) {
        volatile unsigned char* flags[2][5] = {{&up1, &left1, &right1, &charge1, &fire1},
                                               {&up2, &left2, &right2, &charge2, &fire2}};
        const bool held[5] = {h.turbo, h.left, h.right, h.charge, h.fire};
        for (int k = 0; k < 5; ++k) *flags[seat][k] = held[k] ? 1 : 0;
    }
};

}  // namespace real
