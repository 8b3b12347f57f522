#include "net/shared_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/quoted.h"
#include "net/protocol.h"

namespace net {

namespace {

namespace fs = std::filesystem;

bool holds_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string in_folder(const std::string& folder, const std::string& name) { return (folder.empty() ? "." : folder) + "/" + name; }

// What a signal that ends the process removes: fixed when the folder is made, so that the
// handler only calls unlink and rmdir. Every signal that ends a process unless caught, the
// real-time ones too; one that was ignored stays ignored (a joiner started with nohup), and one
// that had a handler (a sanitizer's) is handed on to it.
constexpr int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,
                                  SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ,
                                  SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSYS, SIGSTKFLT};
constexpr int most_signal = 65;
constexpr std::size_t most_cleanup_path = 4096;
char cleanup_folder[most_cleanup_path];
char cleanup_files[PrivateFolder::most_kept_files][most_cleanup_path];
struct sigaction before[most_signal];
bool caught[most_signal];

std::vector<int> cleanup_signals() {
    std::vector<int> all(std::begin(ending_signals), std::end(ending_signals));
    for (int s = SIGRTMIN; s <= SIGRTMAX && s < most_signal; ++s) all.push_back(s);
    return all;
}

extern "C" void remove_and_end(int signal) {
    for (const char* file : cleanup_files)
        if (*file) ::unlink(file);
    if (*cleanup_folder) ::rmdir(cleanup_folder);
    // Once it returns, the signal comes again to what was there before: the default ends the
    // process as the signal would have.
    ::sigaction(signal, &before[signal], nullptr);
    std::raise(signal);
}

void copy_path(char* to, const std::string& path) {
    const std::size_t n = std::min(path.size(), most_cleanup_path - 1);
    std::memcpy(to, path.data(), n);
    to[n] = '\0';
}

void cleanup_on_signals(const std::string& folder, const std::vector<SharedFile>& files) {
    copy_path(cleanup_folder, folder);
    for (std::size_t i = 0; i < files.size() && i < std::size(cleanup_files); ++i)
        copy_path(cleanup_files[i], folder + "/" + files[i].name);
    struct sigaction action {};
    action.sa_handler = remove_and_end;
    sigemptyset(&action.sa_mask);
    for (const int s : cleanup_signals()) {
        if (::sigaction(s, nullptr, &before[s]) != 0 || before[s].sa_handler == SIG_IGN) continue;
        caught[s] = ::sigaction(s, &action, nullptr) == 0;
    }
}

void no_cleanup_on_signals() {
    for (const int s : cleanup_signals())
        if (caught[s]) {
            ::sigaction(s, &before[s], nullptr);
            caught[s] = false;
        }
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
    const fs::path temporary = fs::temp_directory_path(ec);
    if (ec) {
        // The system names no folder that is one: TMPDIR names a file, or nothing that is there.
        const char* named = std::getenv("TMPDIR");
        error = "cannot make a private folder for the other machine's files: the temporary folder " +
                host::quote(named && *named ? named : "/tmp") + " is no folder to make it in (" + ec.message() + ")";
        return false;
    }
    std::string folder = (temporary / "zorvane-joined-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {  // mkdtemp makes it for this user alone (0700)
        error = "cannot make a private folder for the other machine's files in " + host::quote(temporary.string()) + ": " +
                std::strerror(errno);
        return false;
    }
    path_ = folder;
    cleanup_on_signals(path_, files);
    for (const SharedFile& file : files) {
        if (!file.present) continue;
        const std::string path = path_ + "/" + file.name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const bool written = f && std::fwrite(file.bytes.data(), 1, file.bytes.size(), f) == file.bytes.size();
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
    fs::remove_all(path_, ec);
    no_cleanup_on_signals();
}

}  // namespace net
