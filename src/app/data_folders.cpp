#include "app/data_folders.h"

#include <cstdlib>
#include <filesystem>

namespace app {

namespace {

namespace fs = std::filesystem;

// Where an installed program's data is, by the folder the program is installed in: the usual
// layout, and Debian's for games.
struct Layout {
    const char* programs;
    const char* data;  // from the prefix, the folder above the programs
};
constexpr Layout layouts[] = {{"bin", "share/zorvane"}, {"games", "share/games/zorvane"}};

bool is_folder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The folder and each missing parent, made for the player alone as the base directory rules
// ask; false with the reason.
bool make_folders(const fs::path& folder, std::string& why) {
    fs::path so_far;
    for (const fs::path& part : folder) {
        so_far /= part;
        if (is_folder(so_far)) continue;
        std::error_code ec;
        if (fs::exists(so_far, ec)) {
            why = so_far == folder ? "a file of that name is in the way" : so_far.string() + " is not a folder";
            return false;
        }
        if (!fs::create_directory(so_far, ec) && !is_folder(so_far)) {  // made meanwhile by another: fine
            why = ec.message();
            return false;
        }
        fs::permissions(so_far, fs::perms::owner_all, ec);
    }
    return true;
}

// Where the base directory rules keep a user's data; empty when the environment names none.
std::string user_data_home(const Surroundings& around) {
    if (around.xdg_data_home && around.xdg_data_home[0] == '/') return around.xdg_data_home;
    if (around.home && around.home[0] != '\0') return (fs::path(around.home) / ".local/share").string();
    return {};
}

}  // namespace

Surroundings this_process() {
    Surroundings around;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) around.executable = self.string();
    around.xdg_data_home = std::getenv("XDG_DATA_HOME");
    around.home = std::getenv("HOME");
    return around;
}

DataFolders data_folders(const std::string& data_dir, const Surroundings& around) {
    DataFolders chosen;
    if (!data_dir.empty()) {
        chosen.drive.writable = data_dir;
        return chosen;
    }
    const fs::path programs = fs::path(around.executable).parent_path();
    const Layout* layout = nullptr;
    for (const Layout& l : layouts)
        if (!around.executable.empty() && programs.filename() == l.programs) layout = &l;
    if (!layout) return chosen;  // a build's run folder: here

    const std::string installed = (programs.parent_path() / layout->data).string();
    if (!is_folder(installed)) {
        chosen.error = "the installed data folder " + installed + " is missing (or not a folder)";
        return chosen;
    }
    const std::string data_home = user_data_home(around);
    if (data_home.empty()) {
        chosen.error = "no folder for the player's files: neither XDG_DATA_HOME nor HOME is set";
        return chosen;
    }
    const std::string player = (fs::path(data_home) / "zorvane").string();
    if (std::string why; !make_folders(player, why)) {
        chosen.error = "the player's folder " + player + " cannot be made: " + why;
        return chosen;
    }
    chosen.drive.writable = player;
    chosen.drive.read_only = {installed};
    return chosen;
}

}  // namespace app
