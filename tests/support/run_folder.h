// The build's run folder, where the tests find the programs they start as processes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace support {

inline std::string zorvane() { return (std::filesystem::path(ZRV_RUN_DIR) / "zorvane").string(); }

// A file's bytes, or none when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

}  // namespace support
