// What each part of src/ may include: the "May include" line of every folder's README.md, as one
// table. A file may always include the headers of its own folder; beyond that, the rows whose
// files it matches say what else. Change a row together with its README.
//
// Files and project headers are named from src/ ("host/labels.h"); a pattern's * stands for any
// part of a name but a slash, ** for anything; system headers are written with their brackets.
#pragma once

#include <string>
#include <vector>

namespace house {

struct Kind {
    std::string name;                   // as the READMEs say it
    std::vector<std::string> patterns;  // the headers it stands for
};

struct Rule {
    std::string files;                      // the files of src/ the row is for
    std::vector<std::string> may_include;   // patterns, or the names of the kinds below
};

inline const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"the C++ standard library",
         {"<algorithm>", "<any>", "<array>", "<atomic>", "<barrier>", "<bit>", "<bitset>", "<cassert>",
          "<cctype>", "<cerrno>", "<cfenv>", "<cfloat>", "<charconv>", "<chrono>", "<cinttypes>",
          "<climits>", "<clocale>", "<cmath>", "<codecvt>", "<compare>", "<complex>", "<concepts>",
          "<condition_variable>", "<coroutine>", "<csetjmp>", "<csignal>", "<cstdarg>", "<cstddef>",
          "<cstdint>", "<cstdio>", "<cstdlib>", "<cstring>", "<ctime>", "<cuchar>", "<cwchar>",
          "<cwctype>", "<deque>", "<exception>", "<execution>", "<filesystem>", "<format>",
          "<forward_list>", "<fstream>", "<functional>", "<future>", "<initializer_list>", "<iomanip>",
          "<ios>", "<iosfwd>", "<iostream>", "<istream>", "<iterator>", "<latch>", "<limits>", "<list>",
          "<locale>", "<map>", "<memory>", "<memory_resource>", "<mutex>", "<new>", "<numbers>",
          "<numeric>", "<optional>", "<ostream>", "<queue>", "<random>", "<ranges>", "<ratio>",
          "<regex>", "<scoped_allocator>", "<semaphore>", "<set>", "<shared_mutex>", "<source_location>",
          "<span>", "<sstream>", "<stack>", "<stdexcept>", "<stop_token>", "<streambuf>", "<string>",
          "<string_view>", "<syncstream>", "<system_error>", "<thread>", "<tuple>", "<type_traits>",
          "<typeindex>", "<typeinfo>", "<unordered_map>", "<unordered_set>", "<utility>", "<valarray>",
          "<variant>", "<vector>", "<version>"}},
        {"POSIX", {"<unistd.h>", "<fcntl.h>", "<poll.h>", "<netdb.h>", "<sched.h>", "<sys/*.h>", "<netinet/*.h>",
                   "<arpa/*.h>"}},
        {"the host core", {"host/*"}},
        {"the graphics library", {"graph/graph.h", "graph/pal256.h", "graph/ptrgraph.h"}},
        {"SDL2", {"<SDL*.h>", "<SDL2/**>"}},
        {"X11", {"<X11/**>"}},
        {"libpng", {"<png.h>"}},
        {"Boost", {"<boost/**>"}},
        {"OpenSSL", {"<openssl/**>"}},
        {"emscripten", {"<emscripten.h>", "<emscripten/**>"}},
        {"anything of src/", {"**"}},
    };
    return all;
}

inline const std::vector<Rule>& rules() {
    static const std::vector<Rule> all = {
        {"pc/*", {"the C++ standard library", "POSIX"}},
        {"graph/*", {"pc/pc.h", "the C++ standard library"}},
        {"datafiles/*", {"pc/pc.h", "the C++ standard library"}},
        {"kb/*", {"pc/pc.h", "the C++ standard library"}},
        {"game/*", {"pc/pc.h", "the graphics library", "kb/bindings.h", "kb/kbvector.h", "datafiles/datafiles.h",
                    "the C++ standard library"}},
        {"intro/*", {"pc/pc.h", "the graphics library", "datafiles/datafiles.h", "the C++ standard library"}},
        {"setup/*", {"pc/pc.h", "kb/bindings.h", "kb/kbvector.h", "datafiles/datafiles.h", "the C++ standard library"}},
        {"sight/*", {"pc/host_link.h", "the C++ standard library"}},
        {"computer/*", {"sight/scene.h", "host/host.h", "host/host_around.h", "host/options.h", "host/key_feed.h", "host/pad_layout.h",
                        "the C++ standard library"}},
        {"host/*", {"pc/host_link.h", "the C++ standard library"}},
        {"host/headless/*", {"the host core", "pc/host_link.h", "the C++ standard library"}},
        {"host/headless/png.cpp", {"libpng"}},
        {"host/window/*", {"the host core", "host/headless/png.h", "pc/host_link.h", "SDL2", "the C++ standard library"}},
        {"host/window/system.cpp", {"X11"}},
        {"host/window/window.cpp", {"POSIX"}},
        {"labels/*", {"host/overlay.h", "host/render.h", "host/card_text.h", "host/dac_colour.h", "sight/scene.h",
                      "pc/host_link.h", "the C++ standard library"}},
        {"net/*", {"the host core", "pc/host_link.h", "POSIX", "the C++ standard library"}},
        {"net/websocket_pipe.cpp", {"Boost"}},
        {"net/relay_socket*", {"Boost"}},
        {"net/relay_socket_tls.cpp", {"OpenSSL"}},
        {"net/browser_websocket_pipe.cpp", {"emscripten"}},
        {"relay/*", {"POSIX", "the C++ standard library"}},
        {"relay/server.*", {"Boost"}},
        {"relay/main.cpp", {"Boost"}},
        {"web/*", {"the host core", "pc/host_link.h", "emscripten", "the C++ standard library"}},
        {"app/*", {"anything of src/", "assets/icon_paint.h", "the C++ standard library"}},
        {"app/web_main.cpp", {"emscripten", "POSIX"}},
    };
    return all;
}

}  // namespace house
