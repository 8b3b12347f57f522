#include "computer/referee.h"

#include <cerrno>
#include <cstring>

namespace computer {

namespace {

// Where an explosion's first blast goes, from the centre of the ship that explodes.
const Vec explosion_first{7, 10};

}  // namespace

bool Referee::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) error = "cannot write the match report \"" + path + "\": " + std::strerror(errno);
    return file_ != nullptr;
}

Referee::~Referee() {
    if (file_) std::fclose(file_);
}

void Referee::write(const char* winner) {
    if (!file_) return;
    std::fprintf(file_, "winner %s copies %d own-blast %d %d hurt-by-other %d %d\n", winner, model_.copies(),
                 own_blast_[0] ? 1 : 0, own_blast_[1] ? 1 : 0, hurt_by_other_[0] ? 1 : 0, hurt_by_other_[1] ? 1 : 0);
    std::fflush(file_);
}

void Referee::see(const sight::Scene& scene) {
    model_.see(scene);
    // The counts are written over the title after its copy: a title whose counts are not read yet
    // says nothing.
    if (scene.showing == sight::Showing::title && (scene.wins[0] < 0 || scene.wins[1] < 0)) return;
    if (scene.showing == sight::Showing::title) {
        if (in_match_) {
            // The counter that grew is the winner's; none grew: both went at once, or Esc. A ship
            // lost went to its own blast when that blast was on it as it exploded.
            const bool first = title_seen_ && scene.wins[0] > wins_[0], second = title_seen_ && scene.wins[1] > wins_[1];
            const char* winner = first ? "1" : second ? "2" : "0";
            if (first) own_blast_[0] = false;
            if (second) own_blast_[1] = false;
            if (!first && !second && !exploded_) own_blast_[0] = own_blast_[1] = false;  // Esc
            // The blow that destroys a ship never shows on its bar: the winner's was the other's.
            if (first && !own_blast_[1]) hurt_by_other_[1] = true;
            if (second && !own_blast_[0]) hurt_by_other_[0] = true;
            write(winner);
            in_match_ = false;
        }
        title_seen_ = true;
        wins_[0] = scene.wins[0];
        wins_[1] = scene.wins[1];
        return;
    }
    if (scene.showing != sight::Showing::match) return;
    if (!in_match_) {
        in_match_ = true;
        exploded_ = false;
        own_blast_[0] = own_blast_[1] = false;
        hurt_by_other_[0] = hurt_by_other_[1] = false;
        last_blast_count_ = 0;
        for (int seat = 0; seat < 2; ++seat) strength_[seat] = model_.ship(seat).strength;
    }
    see_hits();
    // The strength a fatal blast takes is never on the screen: the bars are drawn before the
    // ships are hit, and the explosion draws no bars. The explosion's first copy shows the blast
    // that did it, among the explosion's own, over the ship that goes.
    if (!scene.explosion || exploded_) return;
    exploded_ = true;
    const double reach = blast_reach + 2.0 / model_.zoom();
    for (int seat = 0; seat < 2; ++seat) {
        const Vec ship = model_.ship(seat).at;
        for (int i = 0; i < model_.blast_count(); ++i) {
            const BlastModel& blast = model_.blast(i);
            // The explosion's first blast is its own, not a shell's, whatever shell is near.
            bool explosions = false;
            for (int s = 0; s < 2; ++s)
                if ((blast.at - (model_.ship(s).at + explosion_first)).reach() < 4.0 / model_.zoom()) explosions = true;
            if (!explosions && blast.owner == seat && (blast.at - ship).reach() < reach) own_blast_[seat] = true;
        }
        // A blast under the ships is hidden by them, and the explosion's own blasts are drawn over
        // it: a shell that flew close by its own ship and is gone from the screen now burst there.
        const ShellModel& shell = model_.shell(seat);
        if (shell.flying && shell.unseen > 0 && shell.unseen <= 3 &&
            ((shell.at - ship).reach() < reach || (shell.at - shell.velocity - ship).reach() < reach))
            own_blast_[seat] = true;
    }
}

// A bar that fell shows the last copy's blasts on the ship: whoever's they were but its own
// hurt it (a blast nobody's shell was near counts as the other's).
void Referee::see_hits() {
    const double reach = blast_reach + 2.0 / model_.zoom();
    for (int seat = 0; seat < 2; ++seat) {
        const double now = model_.ship(seat).strength;
        const bool fell = now < strength_[seat] - 0.01;
        strength_[seat] = now;
        if (!fell) continue;
        bool others = false, own = false;
        for (int i = 0; i < last_blast_count_; ++i) {
            if ((last_blasts_[i].at - model_.ship(seat).at).reach() >= reach + 4.0 / model_.zoom()) continue;
            if (last_blasts_[i].owner == seat) own = true;
            else others = true;
        }
        if (others || !own) hurt_by_other_[seat] = true;
    }
    last_blast_count_ = model_.blast_count();
    for (int i = 0; i < last_blast_count_; ++i) last_blasts_[i] = model_.blast(i);
}

void Referee::finish() {
    if (in_match_) write("-");
    in_match_ = false;
}

}  // namespace computer
