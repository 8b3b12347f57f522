/*
 * Captures the key bindings a run starts with into a replay's head, and for playback builds a
 * drive that holds them again. That drive is a fresh temporary folder which takes the writes, with
 * the player's own folders listed behind it for reading only. The folder goes with its
 * ReplayDrive, so that object must outlive the run.
 */
#include "app/replays.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/quoted.h"

namespace app {

host::Replay replay_head(const host::Program& program, const pc::Drive& drive, double speed) {
    host::Replay head;
    head.program = program.name;
    head.version = ZRV_VERSION;
    head.speed = speed;
    if (!program.pads.bindings_file) return head;
    const std::string path = pc::path_for_reading(drive, program.pads.bindings_file);
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file) return head;  // the run reads none either
    // One byte over the limit, so that a longer file shows as too long below instead of passing
    // cut short.
    uint8_t bytes[host::most_replay_bindings_bytes + 1];
    const std::size_t n = std::fread(bytes, 1, sizeof bytes, file);
    const bool whole = !std::ferror(file) && n <= host::most_replay_bindings_bytes;
    std::fclose(file);
    // A file of another size is no bindings file of ours, and the program makes nothing of it.
    if (!whole) return head;
    head.bindings_name = program.pads.bindings_file;
    head.bindings.assign(bytes, bytes + n);
    return head;
}

bool ReplayDrive::make(const host::Replay& replay, const pc::Drive& around, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    std::string pattern = ((ec ? fs::path("/tmp") : base) / "zorvane-replay-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a folder for the replay in " + host::quote(pattern) + ": " + std::strerror(errno);
        return false;
    }
    // Kept before the steps that can still fail, so that the destructor removes the folder after
    // those too.
    folder_ = pattern;
    drive_.writable = folder_;
    drive_.read_only = {around.writable};
    drive_.read_only.insert(drive_.read_only.end(), around.read_only.begin(), around.read_only.end());
    if (replay.bindings_name.empty()) return true;
    const std::string path = (fs::path(folder_) / replay.bindings_name).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool ok = file && std::fwrite(replay.bindings.data(), 1, replay.bindings.size(), file) == replay.bindings.size();
    // Buffered bytes may reach the disk only at the close, so its failure counts as well. `error`
    // must come in empty: text already in it fails the call.
    if (file && std::fclose(file) != 0) error = std::strerror(errno);
    if (!ok || !error.empty()) {
        error = "cannot write the replay's " + replay.bindings_name + " in " + host::quote(folder_);
        return false;
    }
    return true;
}

ReplayDrive::~ReplayDrive() {
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

}  // namespace app
