/*
 * Reads the shared files from a drive into memory, and writes such a list out into a temporary
 * folder that lasts as long as its PrivateFolder. The destructor removes the folder in the normal
 * case; signal handlers do it when the process is ended early. The handlers work from fixed
 * buffers, one set per process, so they cover one made folder at a time.
 */
#include "net/shared_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "net/protocol.h"

namespace net {

namespace {

namespace fs = std::filesystem;

bool holds_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty folder means the current directory; without the dot the path would start at the root.
std::string in_folder(const std::string& folder, const std::string& name) { return (folder.empty() ? "." : folder) + "/" + name; }

// What a signal that ends the process removes: fixed when the folder is made, so that the
// handler only calls unlink and rmdir.
constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t most_cleanup_path = 4096;
char cleanup_folder[most_cleanup_path];
char cleanup_files[PrivateFolder::most_kept_files][most_cleanup_path];
struct sigaction before[std::size(cleanup_signals)];

// The files go first, as rmdir removes only an empty folder. The signal is then raised again with
// its default action, so that the process still ends by that signal.
extern "C" void remove_and_end(int signal) {
    for (const char* file : cleanup_files)
        if (*file) ::unlink(file);
    if (*cleanup_folder) ::rmdir(cleanup_folder);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void copy_path(char* to, const std::string& path) {
    const std::size_t n = std::min(path.size(), most_cleanup_path - 1);
    std::memcpy(to, path.data(), n);
    to[n] = '\0';
}

void cleanup_on_signals(const std::string& folder, const std::vector<SharedFile>& files) {
    // The paths are filled in before the handlers are set, so a signal finds them complete. Files
    // not yet written are listed too: unlink just fails on them.
    copy_path(cleanup_folder, folder);
    for (std::size_t i = 0; i < files.size() && i < std::size(cleanup_files); ++i)
        copy_path(cleanup_files[i], folder + "/" + files[i].name);
    struct sigaction action {};
    action.sa_handler = remove_and_end;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(cleanup_signals); ++i) ::sigaction(cleanup_signals[i], &action, &before[i]);
}

void no_cleanup_on_signals() {
    // The old handlers come back before the paths are cleared, so that remove_and_end is not left
    // in place with nothing to remove.
    for (std::size_t i = 0; i < std::size(cleanup_signals); ++i) ::sigaction(cleanup_signals[i], &before[i], nullptr);
    cleanup_folder[0] = '\0';
    for (char* file : cleanup_files) file[0] = '\0';
}

}  // namespace

bool read_shared_files(const pc::Drive& drive, const std::vector<std::string>& names, std::vector<SharedFile>& files,
                       std::string& error) {
    files.clear();
    for (const std::string& name : names) {
        SharedFile file{name, false, {}};
        std::string path = in_folder(drive.writable, name);
        for (std::size_t i = 0; !holds_file(path) && i < drive.read_only.size(); ++i)
            path = in_folder(drive.read_only[i], name);
        if (std::FILE* f = holds_file(path) ? std::fopen(path.c_str(), "rb") : nullptr) {
            file.present = true;
            uint8_t buffer[65536];
            std::size_t n;
            // Reading stops at the first block that passes the limit, so a huge file is not loaded
            // whole; a file of exactly most_file_size still passes.
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && file.bytes.size() <= most_file_size)
                file.bytes.insert(file.bytes.end(), buffer, buffer + n);
            const bool failed = std::ferror(f) != 0;
            std::fclose(f);
            if (failed) file = SharedFile{name, false, {}};
            if (file.bytes.size() > most_file_size) {
                error = path + " is larger than the " + std::to_string(most_file_size >> 20) +
                        " MiB a machine sends to the other";
                return false;
            }
        }
        // A missing file gets an entry as well, so the list keeps the length and order of `names`.
        files.push_back(std::move(file));
    }
    return true;
}

bool PrivateFolder::make(const std::vector<SharedFile>& files, std::string& error) {
    if (files.size() > most_kept_files) {
        error = "cannot keep more than " + std::to_string(most_kept_files) + " of the other machine's files";
        return false;
    }
    std::error_code ec;
    std::string folder = (fs::temp_directory_path(ec) / "zorvane-joined-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's, so it needs the string's own writable buffer.
    if (ec || !::mkdtemp(folder.data())) {  // mkdtemp makes it for this user alone (0700)
        error = "cannot make a private folder for the other machine's files: " + std::string(std::strerror(errno));
        return false;
    }
    // Set before any file is written: if a write fails below, the destructor still removes what
    // was made. A failure above leaves it empty, and the destructor then does nothing.
    path_ = folder;
    cleanup_on_signals(path_, files);
    for (const SharedFile& file : files) {
        if (!file.present) continue;
        const std::string path = path_ + "/" + file.name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const bool written = f && std::fwrite(file.bytes.data(), 1, file.bytes.size(), f) == file.bytes.size();
        // Buffered bytes may reach the disk only at the close, so a failed close counts as a
        // failed write.
        if (f && std::fclose(f) != 0) f = nullptr;
        if (!f || !written) {
            error = "cannot write the other machine's " + file.name + " into " + path_ + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

PrivateFolder::~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    // Removed while the handlers are still set, so a signal in the middle of this still cleans up.
    // The error code form does not throw for a file system error, which a destructor must not let
    // out.
    fs::remove_all(path_, ec);
    no_cleanup_on_signals();
}

}  // namespace net
