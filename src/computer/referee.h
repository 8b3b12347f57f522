// The tournament's referee: it watches every screen through sight, as a spectator would, and
// writes a line for each match: who won, read from the title's win counters after it, how many
// copies it lasted, whether a destroyed ship went to its own blast, and whether each ship lost
// strength to the other's. A match still running when the run ends (--until) gets a line of its own.
#pragma once

#include <cstdio>
#include <string>

#include "computer/match_model.h"
#include "sight/scene.h"

namespace computer {

class Referee {
public:
    // Lines: "winner W copies N own-blast A B hurt-by-other C D": W is 1 or 2, 0 for none (both
    // destroyed, or Esc), "-" for a match the run cut short; A and B are 1 where that player's
    // ship was destroyed by its own blast, C and D where it lost strength to the other's.
    bool open(const std::string& path, std::string& error);
    void see(const sight::Scene& scene);
    void finish();
    ~Referee();

private:
    std::FILE* file_ = nullptr;
    MatchModel model_;
    bool in_match_ = false;
    bool title_seen_ = false;
    int wins_[2] = {0, 0};
    bool exploded_ = false;
    bool own_blast_[2] = {false, false};
    bool hurt_by_other_[2] = {false, false};
    double strength_[2] = {0, 0};       // as the bars showed it on the last copy
    BlastModel last_blasts_[4] = {};    // the last copy's: its hits show on the bars of this one
    int last_blast_count_ = 0;
    void see_hits();
    void write(const char* winner);
};

}  // namespace computer
