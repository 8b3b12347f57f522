// Running a real program from the run folder, headless, for scenario tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace scenario {

namespace fs = std::filesystem;

// A fresh folder per test, holding copies of the built data files unless told otherwise.
struct Folder {
    fs::path path;
    explicit Folder(const std::string& name, bool with_data = true) {
        path = fs::temp_directory_path() / ("zrv-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
        // The default keys come from the build's own copy: the run folder's may be a player's.
        if (with_data) {
            for (const char* f : {"title.raw", "cube.raw"})
                if (fs::exists(fs::path(ZRV_RUN_DIR) / f)) fs::copy_file(fs::path(ZRV_RUN_DIR) / f, path / f);
            fs::copy_file(fs::path(ZRV_DEFAULTS_DIR) / "zorvane.kbd", path / "zorvane.kbd");
        }
    }
    ~Folder() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, ec);
        fs::remove_all(path, ec);
    }
    fs::path operator/(const std::string& name) const { return path / name; }
    void write(const std::string& name, const std::string& content) const {
        std::ofstream(path / name, std::ios::binary) << content;
    }
    std::string read(const std::string& name) const {
        std::ifstream f(path / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
};

struct Result {
    int status = -1;
    std::string out, err;
};

inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs `program` (zorvane, zrvsetup, zrvintro) in `folder` with the given arguments.
inline Result run(const Folder& folder, const std::string& program, const std::vector<std::string>& args,
                  const std::string& shell_prefix = "") {
    const fs::path out = folder / ".stdout", err = folder / ".stderr";
    std::string cmd = "cd " + quote(folder.path.string()) + " && " + shell_prefix + " " +
                      quote((fs::path(ZRV_RUN_DIR) / program).string());
    for (const auto& a : args) cmd += " " + quote(a);
    cmd += " </dev/null >" + quote(out.string()) + " 2>" + quote(err.string());
    const int raw = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = folder.read(".stdout");
    r.err = folder.read(".stderr");
    return r;
}

}  // namespace scenario
