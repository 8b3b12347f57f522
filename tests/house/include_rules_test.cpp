// The folders' include rules (house/include_rules.h) held against every file of src/: any include
// that its rows do not allow is one line naming the file, the include and the rule it broke.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "house/include_rules.h"

namespace {

namespace fs = std::filesystem;

struct Source {
    std::string name;  // from src/
    std::string text;
};

// * for any part of a name but a slash, ** for anything.
bool matches(const std::string& pattern, const std::string& name, size_t p = 0, size_t n = 0) {
    while (p < pattern.size()) {
        if (pattern[p] == '*') {
            const bool any = p + 1 < pattern.size() && pattern[p + 1] == '*';
            const size_t rest = p + (any ? 2 : 1);
            for (size_t k = n; k <= name.size(); ++k) {
                if (matches(pattern, name, rest, k)) return true;
                if (k < name.size() && !any && name[k] == '/') break;
            }
            return false;
        }
        if (n >= name.size() || pattern[p] != name[n]) return false;
        ++p;
        ++n;
    }
    return n == name.size();
}

// A system header (in brackets) is allowed only by a pattern in brackets, a project header only
// by one without.
bool allows(const std::string& item, const std::string& header) {
    for (const house::Kind& kind : house::kinds())
        if (kind.name == item)
            return std::any_of(kind.patterns.begin(), kind.patterns.end(),
                               [&](const std::string& p) { return allows(p, header); });
    return (item.front() == '<') == (header.front() == '<') && matches(item, header);
}

std::string folder_of(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

// The broken rules of `sources`, one line each, and the rows that name no file or files that no
// row names. A quoted header is looked for as the compiler does: beside the file, then from src/,
// then from the project's top (`project_file` says whether a file is there).
std::vector<std::string> broken_rules(const std::vector<Source>& sources,
                                      const std::function<bool(const std::string&)>& project_file) {
    std::set<std::string> names;
    for (const Source& s : sources) names.insert(s.name);
    std::vector<std::string> broken;
    std::map<std::string, int> used;
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    for (const Source& s : sources) {
        std::vector<const house::Rule*> mine;
        for (const house::Rule& rule : house::rules())
            if (matches(rule.files, s.name)) {
                mine.push_back(&rule);
                ++used[rule.files];
            }
        if (mine.empty()) {
            broken.push_back("src/" + s.name + ": no rule says what it may include");
            continue;
        }
        std::istringstream lines(s.text);
        std::string line;
        bool in_comment = false;
        for (int number = 1; std::getline(lines, line); ++number) {
            // Only an include outside a block comment is one; a line comment may not hide it.
            if (in_comment) {
                const size_t end = line.find("*/");
                if (end == std::string::npos) continue;
                in_comment = false;
                line = line.substr(end + 2);
            }
            const size_t open = line.find("/*");
            if (open != std::string::npos && line.find("*/", open) == std::string::npos) in_comment = true;
            std::smatch m;
            if (!std::regex_search(line, m, directive)) continue;
            const std::string written = m[1] == "<" ? "<" + m[2].str() + ">" : m[2].str();
            std::string header = written;
            const std::string quoted = "#include " + (m[1] == "<" ? written : "\"" + written + "\"");
            if (m[1] == "\"") {
                if (names.count(folder_of(s.name) + written)) header = folder_of(s.name) + written;
                else if (!names.count(written) && !project_file(written)) {
                    broken.push_back("src/" + s.name + ":" + std::to_string(number) + ": " + quoted +
                                     " names no file of the project");
                    continue;
                }
            }
            if (header.front() != '<' && folder_of(header) == folder_of(s.name)) continue;  // its own folder
            const bool allowed = std::any_of(mine.begin(), mine.end(), [&](const house::Rule* rule) {
                return std::any_of(rule->may_include.begin(), rule->may_include.end(),
                                   [&](const std::string& item) { return allows(item, header); });
            });
            if (allowed) continue;
            std::string rule_text, may;
            for (const house::Rule* rule : mine) {
                rule_text += (rule_text.empty() ? "" : " and ") + rule->files;
                for (const std::string& item : rule->may_include) may += ", " + item;
            }
            broken.push_back("src/" + s.name + ":" + std::to_string(number) + ": " + quoted + " breaks the rule for " +
                             rule_text + ", which may include its own folder" + may);
        }
    }
    for (const house::Rule& rule : house::rules())
        if (!used.count(rule.files)) broken.push_back("the rule for " + rule.files + " names no file of src/");
    return broken;
}

std::vector<Source> the_sources() {
    std::vector<Source> sources;
    const fs::path src = fs::path(ZRV_SOURCE_DIR) / "src";
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        sources.push_back({fs::relative(e.path(), src).generic_string(), text.str()});
    }
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.name < b.name; });
    return sources;
}

bool in_the_project(const std::string& name) { return fs::is_regular_file(fs::path(ZRV_SOURCE_DIR) / name); }

std::string lines_of(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

}  // namespace

TEST(IncludeRules, EveryFileOfSrcKeepsItsFoldersRule) {
    const std::vector<Source> sources = the_sources();
    ASSERT_GT(sources.size(), 100u);
    const std::vector<std::string> broken = broken_rules(sources, in_the_project);
    EXPECT_TRUE(broken.empty()) << lines_of(broken);
}

// The tree as it is with one line added to one file: a forbidden include is one line that names
// the file, the include and the rule; an allowed one is nothing.
TEST(IncludeRules, AnIncludeAddedWhereItIsForbiddenIsNamed) {
    struct Case {
        const char* file;
        const char* line;
        const char* rule;  // the rule the line breaks, or nullptr where it is allowed
    };
    const Case cases[] = {
        {"sight/sight.cpp", "#include \"pc/machine.h\"", "sight/*"},
        {"sight/shots.h", "#include \"game/game.h\"", "sight/*"},
        {"sight/arena.cpp", "#include \"net/lockstep.h\"", "sight/*"},
        {"sight/arena.cpp", "#include <unistd.h>", "sight/*"},
        {"computer/player.cpp", "#include \"game/game.h\"", "computer/*"},
        {"computer/player.cpp", "#include \"pc/machine.h\"", "computer/*"},
        {"computer/match_model.h", "#include \"net/lockstep.h\"", "computer/*"},
        {"computer/player.cpp", "#include \"host/presenter.h\"", "computer/*"},
        {"host/render.cpp", "#include \"net/lockstep.h\"", "host/*"},
        {"host/run_control.cpp", "#include \"app/hosts.h\"", "host/*"},
        {"host/presenter.h", "  #  include <SDL.h>", "host/*"},
        {"host/render.cpp", "#include \"host/window/window.h\"", "host/*"},
        {"host/render.cpp", "#include \"sight/scene.h\"", "host/*"},
        {"labels/labels.cpp", "#include \"pc/machine.h\"", "labels/*"},
        {"host/presenter.cpp", "#include \"labels/labels.h\"", "host/*"},
        {"relay/rooms.cpp", "#include <boost/asio/io_context.hpp>", "relay/*"},
        {"relay/site.h", "#include <boost/beast/http.hpp>", "relay/*"},
        {"relay/rooms.cpp", "#include \"host/quoted.h\"", "relay/*"},
        {"game/match.cpp", "#include \"pc/machine.h\"", "game/*"},
        {"pc/video.cpp", "#include \"game/game.h\"", "pc/*"},
        {"host/headless/headless.cpp", "#include <png.h>", "host/headless/*"},
        {"host/window/presenter.cpp", "#include <X11/Xlib.h>", "host/window/*"},
        {"web/web_host.cpp", "#include <SDL.h>", "web/*"},
        {"app/hosts.cpp", "#include <SDL.h>", "app/*"},
        {"app/hosts.cpp", "#include \"sight/nothing_here.h\"", nullptr},  // named below
        // Allowed where the rows say so.
        {"relay/server.cpp", "#include <boost/asio/ip/tcp.hpp>", nullptr},
        {"relay/main.cpp", "#include <boost/asio/signal_set.hpp>", nullptr},
        {"host/window/system.cpp", "#include <X11/Xutil.h>", nullptr},
        {"labels/labels.cpp", "#include \"sight/scene.h\"", nullptr},
        {"sight/shots.cpp", "#include \"arena.h\"", nullptr},
        {"computer/player.cpp", "#include \"sight/scene.h\"", nullptr},
        {"app/hosts.cpp", "#include \"computer/options.h\"", nullptr},
        {"host/window/window.cpp", "#include <sys/stat.h>", nullptr},
        {"pc/video.cpp", "// #include \"game/game.h\"", nullptr},
        {"pc/video.cpp", "/* one\n#include \"game/game.h\"\n*/", nullptr},
    };
    const std::vector<Source> tree = the_sources();
    for (const Case& c : cases) {
        std::vector<Source> sources = tree;
        auto it = std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return s.name == c.file; });
        ASSERT_NE(it, sources.end()) << c.file;
        it->text += std::string("\n") + c.line + "\n";
        const std::vector<std::string> broken = broken_rules(sources, in_the_project);
        const bool nowhere = std::string(c.line).find("nothing_here") != std::string::npos;
        if (!c.rule && !nowhere) {
            EXPECT_TRUE(broken.empty()) << c.file << " " << c.line << "\n" << lines_of(broken);
            continue;
        }
        ASSERT_EQ(broken.size(), 1u) << c.file << " " << c.line << "\n" << lines_of(broken);
        const std::string& said = broken[0];
        EXPECT_EQ(said.rfind("src/" + std::string(c.file) + ":", 0), 0u) << said;
        if (nowhere) {
            EXPECT_NE(said.find("names no file of the project"), std::string::npos) << said;
            continue;
        }
        std::string include = c.line;
        include = include.substr(include.find_first_of("\"<"));
        EXPECT_NE(said.find(include), std::string::npos) << said;
        EXPECT_NE(said.find("breaks the rule for " + std::string(c.rule) + ","), std::string::npos) << said;
    }
}

// A folder without a row, and a row that no longer names any file, are told too: the table
// follows the tree as it changes.
TEST(IncludeRules, AFolderWithoutARowAndARowWithoutFilesAreNamed) {
    std::vector<Source> sources = the_sources();
    sources.push_back({"newfolder/thing.cpp", "#include <vector>\n"});
    std::erase_if(sources, [](const Source& s) { return s.name == "relay/main.cpp"; });
    const std::vector<std::string> broken = broken_rules(sources, in_the_project);
    EXPECT_EQ(broken, (std::vector<std::string>{"src/newfolder/thing.cpp: no rule says what it may include",
                                                "the rule for relay/main.cpp names no file of src/"}));
}
