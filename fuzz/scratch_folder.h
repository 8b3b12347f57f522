// A folder of the target's own as the current directory, for programs that read and write
// their files there; it goes when the fuzzer ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline void enter_scratch_folder(const char* name) {
    static std::string folder;
    folder = (std::filesystem::temp_directory_path() / (std::string("zrv-") + name + "-XXXXXX")).string();
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) std::abort();
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
}
