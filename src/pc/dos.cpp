// DOS: files on the machine's drive, console input without echo, standard output.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "pc/drive.h"
#include "pc/machine.h"

namespace pc {

namespace {

// Why a file call failed, kept for the extended error. Where the host refused, its own words;
// where the refusal is DOS's rules, ours.
constexpr const char* path_not_found = "Path not found";
constexpr const char* invalid_handle = "Invalid handle";
constexpr const char* file_read_only = "File is read-only";
constexpr const char* folder_read_only = "Folder is read-only";
constexpr const char* sharing_violation = "Sharing violation";

// A failed call's -1, with its reason remembered.
int16_t fail(const char* why) {
    machine().file_error = why;
    return -1;
}
int16_t fail_with(int error) { return fail(error == EISDIR ? "Is a folder" : std::strerror(error)); }
int16_t fail_errno() { return fail_with(errno); }

// DOS opens files only: a folder (or anything else of the host's) of that name is not a file.
const char* not_a_file(const struct stat& st) { return S_ISDIR(st.st_mode) ? "Is a folder" : "Not a file"; }

const Drive& drive() { return machine().settings.drive; }

int16_t new_handle(int fd) {
    Machine& m = machine();
    for (std::size_t i = 0; i < m.handles.size(); ++i)
        if (m.handles[i] < 0) {
            m.handles[i] = fd;
            return static_cast<int16_t>(first_file_handle + i);
        }
    if (m.handles.size() >= 250) {  // DOS runs out of handles long before
        ::close(fd);
        return fail("Too many open files");
    }
    m.handles.push_back(fd);
    return static_cast<int16_t>(first_file_handle + m.handles.size() - 1);
}

int descriptor(int16_t handle) {
    const Machine& m = machine();
    const int i = handle - first_file_handle;
    if (i < 0 || i >= static_cast<int>(m.handles.size())) return -1;
    return m.handles[i];
}

bool is_console(int16_t handle) { return handle == dos_stdout; }

void error_output(const uint8_t* p, uint16_t count) {
    Machine& m = machine();
    for (uint16_t i = 0; i < count; ++i) {
        if (p[i] == '\n') {
            m.host->diagnostic(m.error_line);
            m.error_line.clear();
        } else if (p[i] != '\r') {
            m.error_line += static_cast<char>(p[i]);
        }
    }
}

// A file whose permission bits allow no writing stands for DOS's read-only attribute, which
// holds for every user, the superuser too.
bool read_only_attribute(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

uint8_t attributes_of(const struct stat& st) {
    uint8_t attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= attribute_folder;
    else if (!S_ISREG(st.st_mode)) attributes |= attribute_device;
    if (read_only_attribute(st)) attributes |= attribute_read_only;
    return attributes;
}

// Why no new file may be made in the writable folder; null when one may. The folder's own
// read-only attribute says so for every user, as a file's does.
const char* refusal_of_new_files() {
    struct stat folder {};
    if (::stat(writable_folder(drive()).c_str(), &folder) != 0) return std::strerror(errno);
    return read_only_attribute(folder) ? folder_read_only : nullptr;
}

// A file made where nothing of its name is: O_EXCL refuses a name that is taken, a link
// included, even one that points nowhere, so no file behind a link is ever opened or made.
int create_exclusive(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// A file just made, handed to the program; made undone when no handle is left for it.
int16_t handle_for_new_file(int fd, const std::string& path) {
    const int16_t handle = new_handle(fd);
    if (handle < 0) ::unlink(path.c_str());
    return handle;
}

// A temporary file is its maker's while it is open: a run that looks for the files a killed run
// left behind finds this one held, and leaves it (see dos_delete). Only a run that found it in
// the moment before the hold can be about to delete it, and then the maker draws another name.
// Where the host keeps no holds there is nothing to wait for.
bool hold_new_file(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
    struct stat st {};
    return ::fstat(fd, &st) != 0 || st.st_nlink > 0;
}

// The hold outlasts the handle: a program closes its file before it renames it, and a file let
// go at the close would look, to a run clearing away what killed runs left, like one of those.
void keep_hold(int fd, const std::string& name) {
    const int hold = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);  // the same open file, so the same lock
    if (hold >= 0) machine().held_files.emplace_back(name, hold);
}

void release_hold(const char* name) {
    auto& held = machine().held_files;
    for (auto it = held.begin(); it != held.end(); ++it)
        if (it->first == name) {
            ::close(it->second);
            held.erase(it);
            return;
        }
}

// Letters and digits only, so the name is a plain name on every host and never a wildcard.
// Drawn from the host's source of randomness, so that neither another run nor anyone who can
// write to the folder knows it beforehand.
std::string temp_suffix() {
    static constexpr char symbols[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof symbols - 2);
    std::string suffix;
    for (std::size_t i = 0; i < temp_suffix_length; ++i) suffix += symbols[pick(random)];
    return suffix;
}

// The writable folder's entries reach the disk: after a rename, the new name with the new file
// behind it, and no longer the old one. A file system that cannot flush a folder at all (it
// says so with EINVAL) keeps its entries its own way; calling every save there a failure would
// tell the player their keys were lost when they were not.
int16_t flush_writable_folder() {
    const int fd = ::open(writable_folder(drive()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail_errno();
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int error = errno;
        ::close(fd);
        return fail_with(error);
    }
    return ::close(fd) == 0 ? 0 : fail_errno();
}

}  // namespace

int16_t dos_open(const char* name, uint8_t access) {
    const int flags = (access & 3) == 0 ? O_RDONLY : (access & 3) == 1 ? O_WRONLY : O_RDWR;
    const std::string path = flags == O_RDONLY ? path_for_reading(drive(), name) : path_for_writing(drive(), name);
    if (path.empty()) return fail(path_not_found);
    // Opened without waiting, so that a named pipe of that name (which would wait for a writer
    // for ever) is only looked at, and refused as not a file; a file then reads as it always does.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail_errno();
    struct stat st {};
    const char* refused = nullptr;
    if (::fstat(fd, &st) != 0)
        refused = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        refused = not_a_file(st);
    else if (flags != O_RDONLY && read_only_attribute(st))
        refused = file_read_only;
    if (!refused && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) refused = std::strerror(errno);
    if (refused) {
        ::close(fd);
        return fail(refused);
    }
    return new_handle(fd);
}

int16_t dos_create(const char* name) {
    const std::string path = path_for_writing(drive(), name);
    if (path.empty()) return fail(path_not_found);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return fail(not_a_file(st));
        if (read_only_attribute(st)) return fail(file_read_only);
    } else if (const char* refused = refusal_of_new_files()) {
        return fail(refused);
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail_errno();
    return new_handle(fd);
}

int16_t dos_create_new(const char* name) {
    const std::string path = path_for_writing(drive(), name);
    if (path.empty()) return fail(path_not_found);
    if (const char* refused = refusal_of_new_files()) return fail(refused);
    const int fd = create_exclusive(path);
    if (fd < 0) return fail_errno();
    return handle_for_new_file(fd, path);
}

int16_t dos_create_temp(const char* prefix, char* name, std::size_t size) {
    const std::size_t length = std::strlen(prefix) + temp_suffix_length;
    if (length >= size) return fail("No room for the name");
    if (const char* refused = refusal_of_new_files()) return fail(refused);
    // Another file can only have the name by a chance of one in 36 to the 8th; a few draws more
    // make that nothing at all.
    for (int draw = 0; draw < 8; ++draw) {
        const std::string candidate = prefix + temp_suffix();
        const std::string path = path_for_writing(drive(), candidate.c_str());
        if (path.empty()) return fail(path_not_found);
        const int fd = create_exclusive(path);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return fail_errno();
        if (!hold_new_file(fd)) {
            ::close(fd);
            continue;
        }
        const int16_t handle = handle_for_new_file(fd, path);
        if (handle >= 0) {
            std::memcpy(name, candidate.c_str(), length + 1);
            keep_hold(fd, candidate);
        }
        return handle;
    }
    return fail_with(EEXIST);
}

int16_t dos_commit(int16_t handle) {
    if (handle >= 0 && handle < first_file_handle) return 0;
    const int fd = descriptor(handle);
    if (fd < 0) return fail(invalid_handle);
    return ::fsync(fd) == 0 ? 0 : fail_errno();
}

int32_t dos_read(int16_t handle, void* buffer, uint16_t count) {
    const int fd = descriptor(handle);
    if (fd < 0) return fail(invalid_handle);
    auto* p = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail_errno();  // what was read before the failure still counts
            return done > 0 ? done : -1;
        }
        if (n == 0) break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t dos_write(int16_t handle, const void* buffer, uint16_t count) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    if (is_console(handle)) {
        for (uint16_t i = 0; i < count; ++i) bios_teletype(static_cast<char>(p[i]));
        return count;
    }
    if (handle == dos_stderr) {
        error_output(p, count);
        return count;
    }
    const int fd = descriptor(handle);
    if (fd < 0) return fail(invalid_handle);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A full disk writes what fits; the short count is the program's sign, the reason
            // is kept all the same. A write that takes nothing has found the disk full.
            fail_with(n < 0 ? errno : ENOSPC);
            return done > 0 ? done : -1;
        }
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t dos_seek(int16_t handle, int32_t offset, uint8_t whence) {
    const int fd = descriptor(handle);
    if (fd < 0) return fail(invalid_handle);
    if (whence > 2) return fail("Invalid function");
    const int how = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(fd, offset, how);
    if (at < 0) return fail_errno();
    if (at > INT32_MAX) return fail_with(EOVERFLOW);
    return static_cast<int32_t>(at);
}

int16_t dos_close(int16_t handle) {
    if (handle >= 0 && handle < first_file_handle) return 0;
    const int fd = descriptor(handle);
    if (fd < 0) return fail(invalid_handle);
    machine().handles[handle - first_file_handle] = -1;
    return ::close(fd) == 0 ? 0 : fail_errno();
}

int16_t dos_delete(const char* name) {
    const std::string path = path_for_writing(drive(), name);
    if (path.empty()) return fail(path_not_found);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return fail_errno();
    if (!S_ISREG(st.st_mode)) return fail(not_a_file(st));
    if (read_only_attribute(st)) return fail(file_read_only);
    release_hold(name);  // this run's own file is its to delete
    // A file another run holds open (a temporary file it is still writing) is in use, and DOS
    // refuses to delete an open file. The hold taken here lasts until the name is gone, so no
    // run can take the file up in between. A file this run may not open to look at is deleted
    // without looking, as ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return fail(sharing_violation);
    }
    const int16_t result = ::unlink(path.c_str()) == 0 ? 0 : fail_errno();
    if (fd >= 0) ::close(fd);
    return result;
}

int16_t dos_rename(const char* from, const char* to) {
    const std::string old_path = path_for_writing(drive(), from), new_path = path_for_writing(drive(), to);
    if (old_path.empty() || new_path.empty()) return fail(path_not_found);
    // Looked at without following links: rename moves and replaces names, never what a link
    // points to, so a link's target is not what the checks are about.
    struct stat st {};
    if (::lstat(old_path.c_str(), &st) != 0) return fail_errno();
    if (!S_ISREG(st.st_mode)) return fail(not_a_file(st));
    if (::lstat(new_path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        if (!S_ISREG(st.st_mode)) return fail(not_a_file(st));
        if (read_only_attribute(st)) return fail(file_read_only);
    }
    if (::rename(old_path.c_str(), new_path.c_str()) != 0) return fail_errno();
    // Under its new name the file is no longer one that a run clearing away temporary files
    // looks at.
    release_hold(from);
    return flush_writable_folder();
}

int16_t dos_get_attributes(const char* name) {
    const std::string path = path_for_reading(drive(), name);
    if (path.empty()) return fail(path_not_found);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail_errno();
    return attributes_of(st);
}

int16_t dos_findfirst(const char* pattern, uint8_t attributes, FindEntry* entry) {
    Machine& m = machine();
    m.found.clear();
    m.next_found = 0;
    if (path_for_writing(drive(), pattern).empty()) return fail(path_not_found);  // a pattern is a name
    for (const std::string& name : names_matching(drive(), pattern)) {
        struct stat st {};
        if (name.size() >= sizeof entry->name || ::stat(path_for_reading(drive(), name.c_str()).c_str(), &st) != 0)
            continue;
        if (!S_ISREG(st.st_mode) && !(S_ISDIR(st.st_mode) && (attributes & attribute_folder))) continue;
        FindEntry& found = m.found.emplace_back();
        found.attributes = attributes_of(st);
        std::memcpy(found.name, name.c_str(), name.size() + 1);
    }
    return dos_findnext(entry);
}

int16_t dos_findnext(FindEntry* entry) {
    Machine& m = machine();
    if (m.next_found >= m.found.size()) return fail("No more files");
    *entry = m.found[m.next_found++];
    return 0;
}

bool dos_getcwd(char* buffer, std::size_t size) {
    const std::string folder = writable_folder_absolute(drive());
    if (folder.empty() || folder.size() >= size) return false;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return true;
}

const char* dos_extended_error() { return machine().file_error.c_str(); }

void close_all_files() {
    Machine& m = machine();
    for (int& fd : m.handles)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    for (const auto& held : m.held_files) ::close(held.second);
    m.held_files.clear();
}

uint8_t dos_getch() {
    Machine& m = machine();
    if (m.console_pending >= 0) {
        const auto scan = static_cast<uint8_t>(m.console_pending);
        m.console_pending = -1;
        return scan;
    }
    wait_for_key();
    const KeyPress key = m.key_buffer.front();
    m.key_buffer.pop_front();
    if (key.character == 0) m.console_pending = key.scan;
    return key.character;
}

void dos_print(const char* text) {
    while (*text) bios_teletype(*text++);
}

}  // namespace pc
