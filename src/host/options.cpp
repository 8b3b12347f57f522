#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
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

}  // namespace

bool parse_stamp(const std::string& text, Stamp& out) {
    if (!text.empty() && text[0] == '#') {
        uint64_t n = 0;
        if (!parse_count(text.substr(1), n)) return false;
        out = Stamp{Stamp::copies, static_cast<double>(n)};
        return true;
    }
    for (char c : text)
        if ((c < '0' || c > '9') && c != '.') return false;
    double v = 0;
    if (!parse_number(text, v) || v < 0 || v > 1e12) return false;
    out = Stamp{Stamp::ms, v};
    return true;
}

std::string usage(const std::string& program) {
    std::ostringstream u;
    u << "usage: " << program << " [options]\n"
      << "In a window (the default):\n"
      << "  --fullscreen            start in full screen (Alt+Enter toggles)\n"
      << "  --scale N               window size: N times 320x240\n"
      << "  --screenshot-dir DIR    where Alt+P writes its PNG (default: here)\n"
      << "Headless:\n"
      << "  --headless              no window; machine time is virtual\n"
      << "  --input FILE            key script: one '<stamp> <down|up> <key>' a line\n"
      << "  --shots DIR             write DIR/frame-NNNNNN.png at every screen copy\n"
      << "  --shot-at #N,#M,...     only at these copies\n"
      << "Both:\n"
      << "  --speed N|max           screen copies per second video memory takes (default 70)\n"
      << "  --record FILE           write the run's keys as a key script\n"
      << "  --data-dir DIR          the programs' files are in DIR (default: here)\n"
      << "  --until STAMP           end the run at STAMP (milliseconds, or #N screen copies)\n"
      << "  --screen-out FILE       a PNG of the screen at the end\n"
      << "  --text-out FILE         the text screen at the end\n";
    return u.str();
}

ParseResult parse_options(int argc, const char* const* argv) {
    ParseResult r;
    Options& o = r.options;
    bool headless_only = false;
    std::string headless_option;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool has_value = false;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            has_value = true;
        }
        auto take = [&](std::string& out) {
            if (!has_value) {
                if (i + 1 >= argc) {
                    r.error = arg + " needs a value";
                    return false;
                }
                value = argv[++i];
            }
            if (value.empty()) {
                r.error = arg + " needs a value";
                return false;
            }
            out = value;
            return true;
        };
        auto flag = [&]() {
            if (has_value) r.error = arg + " takes no value";
            return !has_value;
        };
        auto headless_opt = [&]() {
            headless_only = true;
            if (headless_option.empty()) headless_option = arg;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            r.help = true;
        } else if (arg == "--headless") {
            if (!flag()) return r;
            o.headless = true;
        } else if (arg == "--fullscreen") {
            if (!flag()) return r;
            o.fullscreen = true;
        } else if (arg == "--scale") {
            if (!take(v)) return r;
            uint64_t n = 0;
            if (!parse_count(v, n) || n < 1 || n > 16) {
                r.error = "--scale takes a whole number from 1 to 16, not \"" + v + "\"";
                return r;
            }
            o.scale = static_cast<int>(n);
        } else if (arg == "--screenshot-dir") {
            if (!take(o.screenshot_dir)) return r;
        } else if (arg == "--input") {
            if (!take(o.input)) return r;
            headless_opt();
        } else if (arg == "--until") {
            if (!take(v)) return r;
            Stamp s;
            if (!parse_stamp(v, s)) {
                r.error = "--until takes milliseconds (1500) or a screen copy count (#120), not \"" + v + "\"";
                return r;
            }
            o.until = s;
        } else if (arg == "--shots") {
            if (!take(o.shots_dir)) return r;
            headless_opt();
        } else if (arg == "--shot-at") {
            if (!take(v)) return r;
            std::stringstream list(v);
            std::string item;
            while (std::getline(list, item, ',')) {
                uint64_t n = 0;
                if (!parse_count(item.rfind('#', 0) == 0 ? item.substr(1) : item, n) || n == 0) {
                    r.error = "--shot-at takes screen copy counts like #5,#90, not \"" + item + "\"";
                    return r;
                }
                o.shot_at.push_back(n);
            }
            if (o.shot_at.empty()) {
                r.error = "--shot-at needs at least one copy count";
                return r;
            }
            headless_opt();
        } else if (arg == "--screen-out") {
            if (!take(o.screen_out)) return r;
        } else if (arg == "--text-out") {
            if (!take(o.text_out)) return r;
        } else if (arg == "--speed") {
            if (!take(v)) return r;
            double n = 0;
            if (v == "max") {
                o.speed = 0;
            } else if (parse_number(v, n) && n > 0 && n <= 1e6) {
                o.speed = n;
            } else {
                r.error = "--speed takes copies per second (70) or max, not \"" + v + "\"";
                return r;
            }
        } else if (arg == "--record") {
            if (!take(o.record)) return r;
        } else if (arg == "--data-dir") {
            if (!take(o.data_dir)) return r;
            std::error_code ec;
            if (!std::filesystem::is_directory(o.data_dir, ec)) {
                r.error = "--data-dir \"" + o.data_dir + "\": " +
                          (std::filesystem::exists(o.data_dir, ec) ? "not a folder" : "no such folder");
                return r;
            }
        } else {
            r.error = "unknown option " + std::string(argv[i]) + " (try --help)";
            return r;
        }
    }
    if (headless_only && !o.headless && !r.help) r.error = headless_option + " needs --headless";
    if (!o.shot_at.empty() && o.shots_dir.empty() && r.error.empty()) r.error = "--shot-at needs --shots DIR";
    return r;
}

}  // namespace host
