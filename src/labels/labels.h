// Labels a person can read over the game's picture: who is who beside the ships ("1" and "2", or
// against the computer "You" and "Computer"), each half of the panel its player's number, the
// bars' names, and who won for a moment when a match ends. Taken from what sight sees on
// the screen and drawn over the host's own copy of the picture, as the paused picture is; never
// into video memory, so screenshots, --screen-out, --shots and recordings never hold them.
#pragma once

#include "host/overlay.h"
#include "host/render.h"
#include "pc/host_link.h"
#include "sight/scene.h"

namespace labels {

using host::PixelFrame;

// The labels of one scene over its picture (320x200); `winner` 1 or 2 adds who won over the
// title ("Player N wins", or against the computer "You win" or "The computer wins"), 0 none.
// `computer_seat`: the seat (0 or 1) the computer plays against a person, -1 for none.
void draw_labels(PixelFrame& frame, const sight::Scene& scene, int winner, int computer_seat = -1);

// A host's labels: what sight saw on the screens the host showed, and who won the last match.
class Labels final : public host::Overlay {
public:
    static constexpr Clock::duration winner_shown = std::chrono::seconds(3);

    // `computer_seat`: as draw_labels takes it.
    explicit Labels(int computer_seat = -1) : computer_seat_(computer_seat) {}

    // A screen the host is about to show.
    void see(const pc::ScreenView& screen, Clock::time_point now) override;
    // The labels over the picture of the screen last seen.
    void draw(PixelFrame& frame, Clock::time_point now) override;
    // Whether the labels drawn last are out of date by `now` (the winner's moment is over).
    bool changes_by(Clock::time_point now) const override { return drawn_winner_ && now >= winner_until_; }
    const sight::Scene& scene() const { return scene_; }

private:
    sight::Sight sight_;
    sight::Scene scene_;
    int wins_[2] = {-1, -1};  // the counters the title showed last
    int winner_ = 0;
    Clock::time_point winner_until_{};
    bool drawn_winner_ = false;
    int computer_seat_;
};

}  // namespace labels
