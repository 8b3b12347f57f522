#include "host/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <sstream>

namespace host {

namespace {

bool parse_number(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parse_count(const std::string& text, uint64_t& out) {
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    out = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

// The hosts that are chosen by an option of their own; the window is the default.
struct ChosenHost {
    const char* flag;
    const char* name;
    HostBit bit;
};
constexpr ChosenHost chosen_hosts[] = {{"--headless", "headless", headless_host}};

using Apply = bool (*)(Options& o, const std::string& value, std::string& error);

struct OptionRow {
    const char* name;
    const char* argument;  // nullptr: a flag without a value
    unsigned hosts;        // the hosts that act on it; others ignore it, or refuse it when it
                           // belongs to a host chosen by a flag of its own
    const char* help;      // continued on further lines after '\n'
    Apply apply;
};

const OptionRow option_rows[] = {
    {"--fullscreen", nullptr, window_host, "start in full screen (Alt+Enter toggles)",
     [](Options& o, const std::string&, std::string&) { return o.fullscreen = true; }},
    {"--scale", "N", window_host, "window size: N times 320x240",
     [](Options& o, const std::string& v, std::string& error) {
         uint64_t n = 0;
         if (!parse_count(v, n) || n < 1 || n > 16) {
             error = "--scale takes a whole number from 1 to 16, not \"" + v + "\"";
             return false;
         }
         o.scale = static_cast<int>(n);
         return true;
     }},
    {"--screenshot-dir", "DIR", window_host, "where Alt+P writes its PNG (default: here)",
     [](Options& o, const std::string& v, std::string&) { return o.screenshot_dir = v, true; }},
    {"--no-hold", nullptr, window_host,
     "close at once when a program ends on its text screen\n(otherwise it stays until a key is pressed)",
     [](Options& o, const std::string&, std::string&) { return o.no_hold = true; }},
    {"--renderer", "HOW", window_host,
     "gpu: the picture scaled by the GPU, shown in step with the display;\nsoftware: drawn by hand into the window (default: gpu where the\ngraphics are accelerated)",
     [](Options& o, const std::string& v, std::string& error) {
         if (v == "gpu") {
             o.renderer = Options::Renderer::gpu;
         } else if (v == "software") {
             o.renderer = Options::Renderer::software;
         } else {
             error = "--renderer takes gpu or software, not \"" + v + "\"";
             return false;
         }
         return true;
     }},
    {"--stats", nullptr, window_host, "print copies and presents a second, and the time between\npresents, when the program ends",
     [](Options& o, const std::string&, std::string&) { return o.stats = true; }},
    {"--pad-player", "1|2", window_host, "the player the first game controller plays (default 1)",
     [](Options& o, const std::string& v, std::string& error) {
         if (v != "1" && v != "2") {
             error = "--pad-player takes 1 or 2, not \"" + v + "\"";
             return false;
         }
         o.pad_player = v == "1" ? 1 : 2;
         return true;
     }},
    {"--headless", nullptr, headless_host, "no window; machine time is virtual",
     [](Options& o, const std::string&, std::string&) {
         o.host = "headless";
         o.host_bit = headless_host;
         return true;
     }},
    {"--input", "FILE", headless_host, "key script: one '<stamp> <down|up> <key>' a line",
     [](Options& o, const std::string& v, std::string&) { return o.input = v, true; }},
    {"--shots", "DIR", headless_host, "write DIR/frame-NNNNNN.png at every screen copy",
     [](Options& o, const std::string& v, std::string&) { return o.shots_dir = v, true; }},
    {"--shot-at", "#N,#M,...", headless_host, "only at these copies",
     [](Options& o, const std::string& v, std::string& error) {
         std::stringstream list(v);
         std::string item;
         while (std::getline(list, item, ',')) {
             uint64_t n = 0;
             if (!parse_count(item.rfind('#', 0) == 0 ? item.substr(1) : item, n) || n == 0) {
                 error = "--shot-at takes screen copy counts like #5,#90, not \"" + item + "\"";
                 return false;
             }
             o.shot_at.push_back(n);
         }
         if (o.shot_at.empty()) {
             error = "--shot-at needs at least one copy count";
             return false;
         }
         return true;
     }},
    {"--speed", "N|max", every_host, "screen copies per second video memory takes (default 70)",
     [](Options& o, const std::string& v, std::string& error) {
         double n = 0;
         if (v == "max") {
             o.speed = 0;
         } else if (parse_number(v, n) && n > 0 && n <= 1e6) {
             o.speed = n;
         } else {
             error = "--speed takes copies per second (70) or max, not \"" + v + "\"";
             return false;
         }
         return true;
     }},
    {"--data-dir", "DIR", every_host, "the programs' files are in DIR alone (default: here,\nor the player's folder and the data when installed)",
     [](Options& o, const std::string& v, std::string& error) {
         std::error_code ec;
         if (!std::filesystem::is_directory(v, ec)) {
             error = "--data-dir \"" + v + "\": " + (std::filesystem::exists(v, ec) ? "not a folder" : "no such folder");
             return false;
         }
         o.data_dir = v;
         return true;
     }},
    {"--record", "FILE", every_host, "write the run's keys as a key script",
     [](Options& o, const std::string& v, std::string&) { return o.record = v, true; }},
    {"--until", "STAMP", every_host, "end the run at STAMP (milliseconds, #N screen copies, @N steps)",
     [](Options& o, const std::string& v, std::string& error) {
         Stamp s;
         if (!parse_stamp(v, s)) {
             error = stamp_error("--until", v);
             return false;
         }
         o.until = s;
         return true;
     }},
    {"--any-key-ends", nullptr, every_host, "the first key pressed ends the run (the program never gets it)",
     [](Options& o, const std::string&, std::string&) { return o.any_key_ends = true; }},
    {"--screen-out", "FILE", every_host, "a PNG of the screen at the end",
     [](Options& o, const std::string& v, std::string&) { return o.screen_out = v, true; }},
    {"--text-out", "FILE", every_host, "the text screen at the end",
     [](Options& o, const std::string& v, std::string&) { return o.text_out = v, true; }},
    {"--host", "[PORT]", every_host, "play with another machine: wait for it to join\n(port 5170 by default; 0: one the system chooses)",
     [](Options& o, const std::string& v, std::string& error) {
         uint64_t n = 0;
         if (!v.empty() && (!parse_count(v, n) || n > 65535)) {
             error = "--host takes a port from 0 to 65535, not \"" + v + "\"";
             return false;
         }
         o.lockstep = Options::Lockstep::listen;
         return o.lockstep_address = v, true;
     }},
    {"--join", "HOST[:PORT]", every_host, "play with another machine: join the one waiting there",
     [](Options& o, const std::string& v, std::string&) {
         o.lockstep = Options::Lockstep::join;
         return o.lockstep_address = v, true;
     }},
    {"--delay", "N", every_host, "with --host: copies between a key and the copy both machines\ndeliver it at (default 3)",
     [](Options& o, const std::string& v, std::string& error) {
         uint64_t n = 0;
         if (!parse_count(v, n) || n > 100) {
             error = "--delay takes a whole number of copies from 0 to 100, not \"" + v + "\"";
             return false;
         }
         return o.delay = static_cast<unsigned>(n), true;
     }},
};

const OptionRow* find_option(const std::string& name) {
    for (const OptionRow& row : option_rows)
        if (name == row.name) return &row;
    return nullptr;
}

// The flag that chooses a host the option belongs to, or nullptr when the option is the
// default host's alone (other hosts just ignore those, so one command line serves both).
const char* flag_needed(const OptionRow& row) {
    for (const ChosenHost& h : chosen_hosts)
        if (row.hosts & h.bit) return h.flag;
    return nullptr;
}

}  // namespace

bool parse_stamp(const std::string& text, Stamp& out) {
    if (!text.empty() && (text[0] == '#' || text[0] == '@')) {
        uint64_t n = 0;
        if (!parse_count(text.substr(1), n)) return false;
        out = Stamp{text[0] == '#' ? Stamp::copies : Stamp::steps, static_cast<double>(n)};
        return true;
    }
    for (char c : text)
        if ((c < '0' || c > '9') && c != '.') return false;
    double v = 0;
    if (!parse_number(text, v) || v < 0 || v > 1e12) return false;
    out = Stamp{Stamp::ms, v};
    return true;
}

std::string stamp_error(const std::string& what, const std::string& text) {
    return what + " takes milliseconds (1500), screen copies (#120) or steps (@5000), not \"" + text + "\"";
}

std::string usage(const std::string& program) {
    std::ostringstream u;
    u << "usage: " << program << " [options]\n"
      << "  --help, --version     this text, or the program's name and version\n";
    const struct {
        unsigned hosts;
        const char* heading;
    } groups[] = {{window_host, "In a window (the default):"}, {headless_host, "Headless:"}, {every_host, "Both:"}};
    constexpr std::size_t column = 24;
    for (const auto& group : groups) {
        u << group.heading << "\n";
        for (const OptionRow& row : option_rows) {
            if (row.hosts != group.hosts) continue;
            std::string left = std::string("  ") + row.name;
            if (row.argument) left += std::string(" ") + row.argument;
            left.resize(std::max(left.size() + 1, column), ' ');
            std::istringstream help(row.help);
            std::string line;
            bool first = true;
            while (std::getline(help, line)) {
                u << (first ? left : std::string(column, ' ')) << line << "\n";
                first = false;
            }
        }
    }
    u << "A STAMP, in --until and in key scripts: machine milliseconds (1500.25), a count of screen\n"
      << "copies (#120), or a count of steps, the machine's bus points from the first on (@5000).\n";
    return u.str();
}

ParseResult parse_options(int argc, const char* const* argv) {
    ParseResult r;
    Options& o = r.options;
    std::vector<const OptionRow*> given;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool has_value = false;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            has_value = true;
        }
        if (arg == "--help" || arg == "-h") {
            r.help = true;
            continue;
        }
        if (arg == "--version") {
            r.version = true;
            continue;
        }
        const OptionRow* row = find_option(arg);
        if (!row) {
            r.error = "unknown option " + std::string(argv[i]) + " (try --help)";
            return r;
        }
        if (!row->argument && has_value) {
            r.error = arg + " takes no value";
            return r;
        }
        // An optional value ("[PORT]") is the next argument unless that is an option itself.
        const bool optional = row->argument && row->argument[0] == '[';
        const bool none_follows = i + 1 >= argc || argv[i + 1][0] == '-';
        if (row->argument && !has_value && !(optional && none_follows)) {
            if (i + 1 >= argc) {
                r.error = arg + " needs a value";
                return r;
            }
            value = argv[++i];
        }
        if (row->argument && value.empty() && !optional) {
            r.error = arg + " needs a value";
            return r;
        }
        if (!row->apply(o, value, r.error)) return r;
        given.push_back(row);
    }
    if (r.help || r.version) return r;
    // Looked at only now, since the option that chooses the host may come last.
    for (const OptionRow* row : given)
        if (!(row->hosts & o.host_bit))
            if (const char* flag = flag_needed(*row)) {
                r.error = std::string(row->name) + " needs " + flag;
                return r;
            }
    if (!o.shot_at.empty() && o.shots_dir.empty()) r.error = "--shot-at needs --shots DIR";
    const auto named = [&](const char* name) {
        return std::any_of(given.begin(), given.end(), [&](const OptionRow* row) { return std::string(row->name) == name; });
    };
    if (named("--host") && named("--join")) r.error = "--host and --join do not go together: one machine waits, the other joins";
    if (o.delay && o.lockstep != Options::Lockstep::listen) r.error = "--delay is the host's to choose: it needs --host";
    return r;
}

}  // namespace host
