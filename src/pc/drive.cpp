#include "pc/drive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace pc {

namespace {

// An empty folder stands for the current directory, never for the root.
std::string folder_path(const std::string& folder) { return folder.empty() ? "." : folder; }

std::string path_in(const std::string& folder, const char* name) { return folder_path(folder) + "/" + name; }

bool holds_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether `name` can be a file of the drive: a name, not a path (a plain name). The drive is one folder
// without subfolders (the host's folders only stand behind it), so a name with '/' or '\' names
// a folder DOS cannot find, and is refused as DOS refuses it: "path not found". That also keeps
// every name inside the drive's folders; "." and ".." name folders, never files.
bool plain_name(const char* name) {
    return *name != '\0' && std::strpbrk(name, "/\\") == nullptr && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

// DOS's wildcards without its 8.3 names: '*' takes any run of characters, so a later part of
// the pattern that fails takes the run one character longer instead.
bool wildcard_match(const char* pattern, const char* name) {
    const char* star = nullptr;
    const char* star_name = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            star_name = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++star_name;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

}  // namespace

std::vector<std::string> names_matching(const Drive& drive, const char* pattern) {
    std::vector<std::string> names;
    std::vector<std::string> folders = {drive.writable};
    folders.insert(folders.end(), drive.read_only.begin(), drive.read_only.end());
    for (const std::string& folder : folders) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder_path(folder), ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (wildcard_match(pattern, name.c_str())) names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string path_for_reading(const Drive& drive, const char* name) {
    if (!plain_name(name)) return {};
    const std::string writable = path_in(drive.writable, name);
    if (holds_file(writable)) return writable;
    for (const std::string& folder : drive.read_only)
        if (std::string path = path_in(folder, name); holds_file(path)) return path;
    return writable;
}

std::string path_for_writing(const Drive& drive, const char* name) {
    return plain_name(name) ? path_in(drive.writable, name) : std::string();
}

std::string writable_folder(const Drive& drive) { return folder_path(drive.writable); }

std::string writable_folder_absolute(const Drive& drive) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::canonical(writable_folder(drive), ec);
    return ec ? std::string() : folder.string();
}

}  // namespace pc
