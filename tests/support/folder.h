// A folder of the test's own, for the files a machine or a program reads and writes.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace support {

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

}  // namespace support
