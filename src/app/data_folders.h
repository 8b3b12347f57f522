// Where the programs' files are: the machine's drive as the host sets it up before a run.
//
// A program started from a build's run folder keeps its files in the current directory, as it
// always has. An installed one writes the player's own files to the player's folder and reads
// the installed data after it, found from the executable's own place, so that any prefix works:
// <prefix>/bin/zorvane reads <prefix>/share/zorvane, and in Debian's layout for games
// <prefix>/games/zorvane reads <prefix>/share/games/zorvane. An executable in a folder of any
// other name is in a run folder. --data-dir names one folder for everything.
#pragma once

#include <string>

#include "pc/host_link.h"

namespace app {

// What the choice depends on, handed in so that every case can be tried without installing.
struct Surroundings {
    std::string executable;               // the running program's file, absolute and without links ("": unknown)
    const char* xdg_data_home = nullptr;  // the environment's values (nullptr: unset)
    const char* home = nullptr;
};

// This process's executable (from /proc/self/exe) and environment.
Surroundings this_process();

struct DataFolders {
    pc::Drive drive;
    std::string error;  // when not empty, one line saying which folder and why; no run then
};

// `data_dir` is --data-dir's folder, or empty. The player's folder is $XDG_DATA_HOME/zorvane, or
// $HOME/.local/share/zorvane where XDG_DATA_HOME is unset, empty or not absolute; it is made,
// with its parents, when missing.
DataFolders data_folders(const std::string& data_dir, const Surroundings& around);

}  // namespace app
