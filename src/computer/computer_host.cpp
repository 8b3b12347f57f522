#include "computer/computer_host.h"

namespace computer {

namespace {

// The holder the computer's keys go by in its feed: one for each seat.
int holder_of(int seat) { return seat + 1; }

void press(host::KeyFeed& feed, host::SetOneKey key, bool was, bool is, int holder) {
    if (key.make == 0 || was == is) return;
    if (is) feed.hold(key, holder);
    else feed.let_go(key, holder);
}

}  // namespace

ComputerHost::ComputerHost(std::unique_ptr<host::Host> inner, std::vector<Seat> seats, uint64_t seed,
                           const host::BindingsLayout& layout, const pc::Drive& drive)
    : HostAround(std::move(inner)) {
    // Read as a controller's keys are: the same file, found where the program finds it.
    const host::PadKeyMap keys = host::pad_key_map({.bindings_file = layout.file, .players = layout.players}, drive);
    for (const Seat& s : seats)
        players_.push_back({Player(s.level, s.seat, seed), keys.players[static_cast<std::size_t>(s.seat)], {}});
}

bool ComputerHost::report_to(const std::string& path, std::string& error) {
    referee_ = std::make_unique<Referee>();
    return referee_->open(path, error);
}

void ComputerHost::pump(const pc::BusPoint& at, pc::KeySink& keys) {
    inner().pump(at, keys);
    // Only at the copy's own bus point, whatever other bus points the host's pace puts around
    // it, so that the presses come at the same point of the game in every host.
    if (!due_ || at.kind != pc::BusKind::copy || at.copies != copies_) return;
    due_ = false;
    feed_.hand_in(keys);
}

void ComputerHost::copied(const pc::ScreenView& screen, const pc::BusPoint& at) {
    inner().copied(screen, at);
    scene_ = &sight_.see(screen);
    if (referee_) referee_->see(*scene_);
    for (Playing& p : players_) {
        const Hands now = p.player.play(*scene_);
        const int holder = holder_of(p.player.seat());
        press(feed_, p.keys.turbo, p.held.turbo, now.turbo, holder);
        press(feed_, p.keys.turn_left, p.held.left, now.left, holder);
        press(feed_, p.keys.turn_right, p.held.right, now.right, holder);
        press(feed_, p.keys.charge, p.held.charge, now.charge, holder);
        press(feed_, p.keys.fire, p.held.fire, now.fire, holder);
        p.held = now;
    }
    copies_ = at.copies;
    due_ = feed_.has_bytes();
}

// The title's counts come so, written over the picture after its copy.
void ComputerHost::screen_changed(const pc::ScreenView& screen) {
    inner().screen_changed(screen);
    if (referee_) referee_->see(referee_sight_.see(screen));
}
void ComputerHost::finished(const pc::ScreenView& screen) {
    if (referee_) referee_->finish();
    inner().finished(screen);
}

}  // namespace computer
