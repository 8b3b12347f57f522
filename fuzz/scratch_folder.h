// A folder of the target's own as the machine's drive, for programs that read and write their
// files there; it goes when the fuzzer ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pc/host_link.h"

// The folder, made on the first call.
inline const std::string& scratch_folder(const char* name) {
    static std::string folder;
    if (folder.empty()) {
        std::string made = (std::filesystem::temp_directory_path() / (std::string("zrv-") + name + "-XXXXXX")).string();
        if (!mkdtemp(made.data())) std::abort();
        folder = made;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
    }
    return folder;
}

// An unpaced machine on that drive.
inline pc::Settings scratch_settings(const char* name) { return pc::Settings{0, pc::Drive{scratch_folder(name), {}}}; }

// A file of the drive, as a path of the host.
inline std::string scratch_file(const char* name, const char* file) { return scratch_folder(name) + "/" + file; }
