// DOS: files in the current directory, console input without echo, standard output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "machine.h"

namespace pc {

namespace {

int16_t new_handle(int fd) {
    Machine& m = machine();
    for (std::size_t i = 0; i < m.handles.size(); ++i)
        if (m.handles[i] < 0) {
            m.handles[i] = fd;
            return static_cast<int16_t>(first_file_handle + i);
        }
    if (m.handles.size() >= 250) {  // DOS runs out of handles long before
        ::close(fd);
        return -1;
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

std::string folder_of(const char* name) {
    const std::string path(name);
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int16_t dos_open(const char* name, uint8_t access) {
    const int flags = (access & 3) == 0 ? O_RDONLY : (access & 3) == 1 ? O_WRONLY : O_RDWR;
    const int fd = ::open(name, flags | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // DOS opens files only: a folder of that name is not found.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (flags != O_RDONLY && read_only_attribute(st))) {
        ::close(fd);
        return -1;
    }
    return new_handle(fd);
}

int16_t dos_create(const char* name) {
    struct stat st {};
    if (::stat(name, &st) == 0) {
        if (!S_ISREG(st.st_mode) || read_only_attribute(st)) return -1;
    } else {
        struct stat folder {};
        if (::stat(folder_of(name).c_str(), &folder) != 0 || read_only_attribute(folder)) return -1;
    }
    const int fd = ::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    return new_handle(fd);
}

int32_t dos_read(int16_t handle, void* buffer, uint16_t count) {
    const int fd = descriptor(handle);
    if (fd < 0) return -1;
    auto* p = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? done : -1;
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
    if (fd < 0) return -1;
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done > 0 ? done : -1;  // a full disk writes what fits
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t dos_seek(int16_t handle, int32_t offset, uint8_t whence) {
    const int fd = descriptor(handle);
    if (fd < 0 || whence > 2) return -1;
    const int how = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(fd, offset, how);
    if (at < 0 || at > INT32_MAX) return -1;
    return static_cast<int32_t>(at);
}

int16_t dos_close(int16_t handle) {
    if (handle >= 0 && handle < first_file_handle) return 0;
    const int fd = descriptor(handle);
    if (fd < 0) return -1;
    machine().handles[handle - first_file_handle] = -1;
    return ::close(fd) == 0 ? 0 : -1;
}

int16_t dos_delete(const char* name) {
    struct stat st {};
    if (::lstat(name, &st) != 0 || !S_ISREG(st.st_mode) || read_only_attribute(st)) return -1;
    return ::unlink(name) == 0 ? 0 : -1;
}

int16_t dos_rename(const char* from, const char* to) {
    struct stat st {};
    if (::stat(from, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    if (::stat(to, &st) == 0 && (!S_ISREG(st.st_mode) || read_only_attribute(st))) return -1;
    return ::rename(from, to) == 0 ? 0 : -1;
}

int16_t dos_get_attributes(const char* name) {
    struct stat st {};
    if (::stat(name, &st) != 0) return -1;
    uint8_t attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= attribute_folder;
    if (read_only_attribute(st)) attributes |= attribute_read_only;
    return attributes;
}

bool dos_getcwd(char* buffer, std::size_t size) { return ::getcwd(buffer, size) != nullptr; }

void close_all_files() {
    Machine& m = machine();
    for (int& fd : m.handles)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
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
