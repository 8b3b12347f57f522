// Running a real program from the run folder, headless, for scenario tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/folder.h"

namespace scenario {

namespace fs = std::filesystem;
using support::Folder;

struct Result {
    int status = -1;
    std::string out, err;
};

inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the executable in `folder` with the given arguments, its standard input empty, and no
// display to reach: a window's error box would wait there for a player who is not there.
inline Result run_executable(const Folder& folder, const fs::path& executable, const std::vector<std::string>& args,
                             const std::string& shell_prefix = "") {
    const fs::path out = folder / ".stdout", err = folder / ".stderr";
    std::string cmd = "cd " + quote(folder.path.string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY " + shell_prefix + " " +
                      quote(executable.string());
    for (const auto& a : args) cmd += " " + quote(a);
    cmd += " </dev/null >" + quote(out.string()) + " 2>" + quote(err.string());
    const int raw = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = folder.read(".stdout");
    r.err = folder.read(".stderr");
    return r;
}

// Runs `program` (zorvane, zrvsetup, zrvintro) of the run folder in `folder` with the given arguments.
inline Result run(const Folder& folder, const std::string& program, const std::vector<std::string>& args,
                  const std::string& shell_prefix = "") {
    return run_executable(folder, fs::path(ZRV_RUN_DIR) / program, args, shell_prefix);
}

}  // namespace scenario
