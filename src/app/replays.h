// What a replay takes from the machine's drive, and the drive it plays on: the program's
// bindings file as the run read it goes into the replay, and comes back in a folder of the
// replay's own, first on the drive, so that the player's own file is never read nor written.
#pragma once

#include <string>

#include "host/program.h"
#include "host/replay_file.h"
#include "pc/host_link.h"

namespace app {

// The head of a replay of a run of `program` on `drive` at `speed`; its keys come at the end.
host::Replay replay_head(const host::Program& program, const pc::Drive& drive, double speed);

// A replay's own folder, in front of `around`'s folders, which it reads only; gone with it.
class ReplayDrive {
public:
    // False with a one-line message when the folder cannot be made or written.
    bool make(const host::Replay& replay, const pc::Drive& around, std::string& error);
    const pc::Drive& drive() const { return drive_; }
    ~ReplayDrive();

private:
    std::string folder_;
    pc::Drive drive_;
};

}  // namespace app
