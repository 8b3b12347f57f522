// The static site: which file of the site folder a request target names, and its type. Only
// regular files inside the folder are served, never a listing, never through a link out of it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace relay {

class Site {
public:
    // Fails (std::runtime_error) when `dir` is no folder.
    explicit Site(const std::filesystem::path& dir);

    struct File {
        int fd = -1;  // open for reading; the caller closes it
        std::uint64_t size = 0;
        std::string_view type;
    };
    // The file `target` names ("/" is index.html, the query is ignored), opened; nothing when it
    // names none.
    std::optional<File> open(std::string_view target) const;

    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;  // canonical
};

// The path part of a target as a path relative to the site, or nothing when it is not one a
// site file can have: plain characters, no empty, dot or dot-dot segment, no hidden name.
std::optional<std::string> site_relative(std::string_view target);

std::string_view content_type(std::string_view file_name);

// The page a relay without its site serves at "/": the rooms work, and it says where the site
// comes from.
inline constexpr std::string_view no_site_page =
    "<!doctype html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>Zorvane relay</title></head>\n"
    "<body>\n<h1>Zorvane relay</h1>\n"
    "<p>This relay pairs players in rooms, but the browser game's site is not installed here.</p>\n"
    "<p>To play in a browser, build the site from Zorvane's sources with <code>scripts/build.sh web</code> and give "
    "its folder, <code>build/web/site</code>, to the relay: <code>zorvane-relay --site DIR</code>, or copy it to the "
    "folder the relay's <code>--site</code> names (<code>/usr/share/games/zorvane/site</code> for the Debian "
    "package's unit). README.md, \"A relay on a server\", says more.</p>\n"
    "<p>The desktop game meets here already: <code>zorvane --room</code> with this page's address.</p>\n"
    "</body>\n</html>\n";

}  // namespace relay
