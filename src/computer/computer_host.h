// The host that lets the computer play a seat, or both: it wraps a host of ours as run control
// and the lockstep do, and passes on all it does not add to. After every whole-screen copy it shows the screen to each computer player
// through sight, and at the copy's own bus point, right after, it hands in what their hands
// changed on their seats' keys, through a key feed of its own beside the wrapped host's keys.
// It never looks at the machine's memory: only at the screen the host is handed.
#pragma once

#include <memory>
#include <vector>

#include "computer/options.h"
#include "computer/player.h"
#include "computer/referee.h"
#include "host/host_around.h"
#include "host/key_feed.h"
#include "host/pad_layout.h"
#include "sight/scene.h"

namespace computer {

using Seat = ComputerOptions::Seat;

class ComputerHost final : public host::HostAround {
public:
    // The seats' keys are read from the bindings file where the machine finds it on `drive`, as
    // the game reads it: `layout` (the program's) says where each player's keys are in it.
    ComputerHost(std::unique_ptr<host::Host> inner, std::vector<Seat> seats, uint64_t seed,
                 const host::BindingsLayout& layout, const pc::Drive& drive);
    // The tournament's match report (referee.h), written as the matches end; false with a message.
    bool report_to(const std::string& path, std::string& error);
    void pump(const pc::BusPoint& at, pc::KeySink& keys) override;
    void copied(const pc::ScreenView& screen, const pc::BusPoint& at) override;
    void screen_changed(const pc::ScreenView& screen) override;
    void finished(const pc::ScreenView& screen) override;

private:
    struct Playing {
        Player player;
        host::PadPlayerKeys keys;
        Hands held{};
    };
    std::vector<Playing> players_;
    sight::Sight sight_;
    sight::Scene nothing_{};
    const sight::Scene* scene_ = &nothing_;
    std::unique_ptr<Referee> referee_;
    sight::Sight referee_sight_;  // for the title's counts, written after its copy
    host::KeyFeed feed_;
    uint64_t copies_ = 0;  // the copy whose bus point hands in the players' keys
    bool due_ = false;
};

}  // namespace computer
