#include "computer/referee.h"

#include <cerrno>
#include <cstring>

namespace computer {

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
    std::fprintf(file_, "winner %s copies %d own-blast %d %d\n", winner, model_.copies(), own_blast_[0] ? 1 : 0,
                 own_blast_[1] ? 1 : 0);
    std::fflush(file_);
}

void Referee::see(const sight::Scene& scene) {
    model_.see(scene);
    if (scene.showing == sight::Showing::title) {
        if (in_match_) {
            // The counter that grew is the winner's; none grew: both went at once, or Esc.
            const char* winner = !title_seen_                ? "0"
                                 : scene.wins[0] > wins_[0] ? "1"
                                 : scene.wins[1] > wins_[1] ? "2"
                                                             : "0";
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
        own_blast_[0] = own_blast_[1] = false;
    }
    for (int seat = 0; seat < 2; ++seat) {
        if (!model_.destroyed(seat)) continue;
        const Vec ship = model_.ship(seat).at;
        for (int i = 0; i < model_.blast_count(); ++i)
            if (model_.blast(i).owner == seat && (model_.blast(i).at - ship).reach() < blast_reach + 2.0 / model_.zoom())
                own_blast_[seat] = true;
    }
}

void Referee::finish() {
    if (in_match_) write("-");
    in_match_ = false;
}

}  // namespace computer
