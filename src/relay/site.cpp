#include "relay/site.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace relay {

namespace fs = std::filesystem;

Site::Site(const fs::path& dir) {
    std::error_code ec;
    dir_ = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(dir_, ec)) throw std::runtime_error("no such folder");
}

std::optional<std::string> site_relative(std::string_view target) {
    std::string_view path = target.substr(0, target.find_first_of("?#"));
    if (path.empty() || path.front() != '/') return std::nullopt;
    path.remove_prefix(1);
    if (path.empty()) return std::string("index.html");
    // Nothing is decoded: the site's files have plain names, and a name that must be decoded
    // is no name of theirs (so %2e%2e cannot become a way out).
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, slash - start);
        if (segment.empty() || segment.front() == '.') return std::nullopt;
        for (char c : segment)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == '_'))
                return std::nullopt;
        start = slash + 1;
    }
    return std::string(path);
}

std::string_view content_type(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".webmanifest", "application/manifest+json"},
    }};
    for (const auto& [ending, type] : types)
        if (name.size() >= ending.size() && name.substr(name.size() - ending.size()) == ending) return type;
    return "application/octet-stream";
}

std::optional<Site::File> Site::open(std::string_view target) const {
    const std::optional<std::string> relative = site_relative(target);
    if (!relative) return std::nullopt;
    // A link inside the site may point anywhere: what it resolves to must still be inside.
    std::array<char, PATH_MAX> resolved{};
    if (!::realpath((dir_ / *relative).c_str(), resolved.data())) return std::nullopt;
    const std::string real = resolved.data();
    const std::string root = dir_.string() + "/";
    if (real.compare(0, root.size(), root) != 0) return std::nullopt;
    const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // Opened without blocking so that a FIFO placed in the site cannot hang the relay; a regular
    // file reads the same either way.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return File{fd, static_cast<std::uint64_t>(st.st_size), content_type(*relative)};
}

}  // namespace relay
