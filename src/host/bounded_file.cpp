/*
 * Reads a file in binary mode, 4096 bytes a call, into a string emptied first.
 */
#include "host/bounded_file.h"

#include <cerrno>
#include <cstdio>

namespace host {

bool read_at_most(const std::string& path, std::size_t most, std::string& text) {
    text.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char chunk[4096];
    std::size_t n = 0;
    while (text.size() <= most && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    const bool read_ok = !std::ferror(file);
    // fclose may change errno, so the failed read's value is kept across it.
    const int saved = errno;
    std::fclose(file);
    errno = saved;
    return read_ok;
}

}  // namespace host
