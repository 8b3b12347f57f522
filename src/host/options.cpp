/*
 * Reads the command line by tables of option rows and writes the help from the same tables.
 * parse_options splits each argument, looks up its row with find_option and has the row's section
 * apply the value at once. Only after the last argument does it compare the given rows with the
 * chosen host and let the sections check what goes together. The first option that fails ends the
 * parse, and those applied before it keep their effect. parse_stamp serves both --until and the
 * stamps of key scripts.
 */
#include "host/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <sstream>

#include "host/quoted.h"

namespace host {

bool parse_number(const std::string& text, double& out) {
    if (text.empty()) return false;
    // strtod sets errno on a range error but does not clear it, so an old error would otherwise
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "70x" is caught by what is left over.
    // Infinity and NaN are refused too; `out` changes only on success.
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parse_count(const std::string& text, uint64_t& out) {
    // Eighteen digits stay below 2^64, so strtoull cannot overflow. The digit test that follows
    // refuses the signs and leading blanks strtoull would accept.
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    out = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

bool GivenOptions::named(const char* name) const {
    return std::any_of(rows.begin(), rows.end(), [&](const OptionRow* row) { return std::string(row->name) == name; });
}

namespace {

// The hosts that are chosen by an option of their own; the window is the default.
struct ChosenHost {
    const char* flag;
    const char* name;
    HostBit bit;
};
constexpr ChosenHost chosen_hosts[] = {{"--headless", "headless", headless_host}};

using RunRow = OptionRows<Options>::Row;

// The run's own, which every host takes.
const RunRow run_rows[] = {
    {{"--speed", "N|max", every_host, "screen copies per second video memory takes (default 70)"},
     [](Options&, Options& o, const std::string& v, std::string& error) {
         double n = 0;
         if (v == "max") {
             // The text "0" fails the range test below, so only "max" can store the 0 that lifts
             // the limit.
             o.speed = 0;
         } else if (parse_number(v, n) && n >= least_speed && n <= most_speed) {
             o.speed = n;
         } else {
             error = "--speed takes copies per second from 1 to 100000 (70), or max, not " + quote(v);
             return false;
         }
         return true;
     }},
    {{"--data-dir", "DIR", every_host, "the programs' files are in DIR alone (default: here,\nor the player's folder and the data when installed)"},
     [](Options&, Options& o, const std::string& v, std::string& error) {
         // With an error_code these calls report a failure instead of throwing. is_directory is
         // false for a missing path as well, so exists picks the message.
         std::error_code ec;
         if (!std::filesystem::is_directory(v, ec)) {
             error = "--data-dir " + quote(v) + ": " + (std::filesystem::exists(v, ec) ? "not a folder" : "no such folder");
             return false;
         }
         o.data_dir = v;
         return true;
     }},
    {{"--record", "FILE", every_host, "write the run's keys as a key script"},
     [](Options&, Options& o, const std::string& v, std::string&) { return o.record = v, true; }},
    {{"--save-replay", "FILE", every_host, "write the run as a replay at the end (its keys, the bindings\nfile, the version)"},
     [](Options&, Options& o, const std::string& v, std::string&) { return o.save_replay = v, true; }},
    {{"--replay", "FILE", every_host, "play a replay; in a window Space pauses, . shows one copy,\n1, 4 and F play at 1x, 4x and full speed, R starts again"},
     [](Options&, Options& o, const std::string& v, std::string&) { return o.replay = v, true; }},
    {{"--until", "STAMP", every_host, "end the run at STAMP (milliseconds, #N screen copies, @N steps)"},
     [](Options&, Options& o, const std::string& v, std::string& error) {
         Stamp s;
         if (!parse_stamp(v, s)) {
             error = stamp_error("--until", v);
             return false;
         }
         o.until = s;
         return true;
     }},
    {{"--any-key-ends", nullptr, every_host, "the first key pressed ends the run (the program never gets it)"},
     [](Options&, Options& o, const std::string&, std::string&) { return o.any_key_ends = true; }},
    {{"--screen-out", "FILE", every_host, "a PNG of the screen at the end"},
     [](Options&, Options& o, const std::string& v, std::string&) { return o.screen_out = v, true; }},
    {{"--text-out", "FILE", every_host, "the text screen at the end"},
     [](Options&, Options& o, const std::string& v, std::string&) { return o.text_out = v, true; }},
};

// A row of the table by its name, and the section it belongs to.
struct Found {
    OptionSection* section = nullptr;
    std::size_t index = 0;
};

// Goes through the sections in order, so the first of two rows with the same name wins. When
// nothing matches, the section is null and the index means nothing.
Found find_option(std::span<OptionSection* const> sections, const std::string& name) {
    for (OptionSection* section : sections)
        for (std::size_t i = 0; i < section->size(); ++i)
            if (name == section->row(i).name) return {section, i};
    return {};
}

// The flag that chooses a host the option belongs to, or nullptr when the option is the
// default host's alone (other hosts just ignore those, so one command line serves both).
const char* flag_needed(const OptionRow& row) {
    // parse_options asks only about rows that do not take the chosen host. In a window, a row for
    // headless_host alone gives "--headless"; in a headless run, a row for window_host alone
    // matches nothing here and gives nullptr.
    for (const ChosenHost& h : chosen_hosts)
        if (row.hosts & h.bit) return h.flag;
    return nullptr;
}

}  // namespace

// The result keeps a reference to `run`, which must outlive it. These rows write through that
// reference and ignore the Options handed to apply, so parse_options has to be given the same
// object for its own checks to see the values.
OptionRows<Options> run_option_rows(Options& run) { return OptionRows<Options>(run_rows, run); }

bool parse_stamp(const std::string& text, Stamp& out) {
    if (!text.empty() && (text[0] == '#' || text[0] == '@')) {
        uint64_t n = 0;
        // A count has no fraction or sign, so "#1.5" and a lone "#" are refused.
        if (!parse_count(text.substr(1), n)) return false;
        out = Stamp{text[0] == '#' ? Stamp::copies : Stamp::steps, static_cast<double>(n)};
        return true;
    }
    // Keeps out forms that strtod would take, such as "1e3" or "-5". Empty text and "1.2.3" get
    // through here, and parse_number refuses them.
    for (char c : text)
        if ((c < '0' || c > '9') && c != '.') return false;
    double v = 0;
    if (!parse_number(text, v) || v < 0 || v > 1e12) return false;
    out = Stamp{Stamp::ms, v};
    return true;
}

std::string stamp_error(const std::string& what, const std::string& text) {
    return what + " takes milliseconds (1500), screen copies (#120) or steps (@5000), not " + quote(text);
}

namespace {

// A section's line may hold what the command line gave as it came: whatever is no plain
// character there (a terminal's commands, broken UTF-8) is shown as quote() shows it, so that
// the line says what was given and does nothing else. What a section quoted already is plain.
std::string made_plain(const std::string& line) {
    const auto plain = [&](std::size_t i) {
        const auto u = static_cast<unsigned char>(line[i]);
        return u >= 0x20 && u < 0x7F;
    };
    std::string out;
    for (std::size_t at = 0, end = 0; at < line.size(); at = end) {
        const bool run_plain = plain(at);
        // The run always takes in at least one character, so the outer loop moves on. Handing
        // escaped() a whole run keeps the bytes of one UTF-8 character together.
        for (end = at; end < line.size() && plain(end) == run_plain;) ++end;
        if (run_plain) out.append(line, at, end - at);
        else out += escaped(std::string_view(line).substr(at, end - at));
    }
    return out;
}

}  // namespace

std::string usage(const std::string& program, std::span<OptionSection* const> sections) {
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
        for (const OptionSection* section : sections)
        for (std::size_t i = 0; i < section->size(); ++i) {
            const OptionRow& row = section->row(i);
            // An exact match, not a shared bit: a row for both hosts is listed once, under
            // "Both:". A row whose hosts equal none of the groups would not be listed.
            if (row.hosts != group.hosts) continue;
            std::string left = std::string("  ") + row.name;
            if (row.argument) left += std::string(" ") + row.argument;
            // "  --save-replay FILE" is 20 characters and is padded to 24; a left part of 24 or
            // more still gets one space before its help.
            left.resize(std::max(left.size() + 1, column), ' ');
            std::istringstream help(row.help);
            std::string line;
            bool first = true;
            // Further lines of a help text are indented to the column. An empty help text would
            // print nothing, not even the option's name.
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

// An empty `error` in the result means success. An option that fails after --help returns its
// error with `help` already set, so a caller can meet both.
ParseResult parse_options(int argc, const char* const* argv, Options& o, std::span<OptionSection* const> sections) {
    ParseResult r;
    GivenOptions given;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool has_value = false;
        // Splits at the first "=" only, so "--data-dir=a=b" gives the value "a=b".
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
        const Found found = find_option(sections, arg);
        if (!found.section) {
            r.error = "unknown option " + quote(argv[i]) + " (try --help)";
            return r;
        }
        // `given` holds this pointer until the final checks, so row() must return a reference that
        // stays valid that long.
        const OptionRow* row = &found.section->row(found.index);
        if (!row->argument && has_value) {
            r.error = arg + " takes no value";
            return r;
        }
        // An optional value ("[PORT]") is the next argument unless that is an option itself.
        const bool optional = row->argument && row->argument[0] == '[';
        // An optional value gives way to anything that begins with "-", while a required one,
        // below, is refused only when it begins with "--".
        const bool none_follows = i + 1 >= argc || argv[i + 1][0] == '-';
        if (row->argument && !has_value && !(optional && none_follows)) {
            if (i + 1 >= argc) {
                r.error = arg + " needs a value";
                return r;
            }
            // The next argument is the value unless it is an option: "--join --no-hold" lacks
            // the machine to join. A value that does begin with "--" is given with "=".
            if (std::string(argv[i + 1]).rfind("--", 0) == 0) {
                r.error = arg + " needs a value, not the option " + quote(argv[i + 1]) + " (" + arg + "=" +
                          escaped(argv[i + 1]) + " gives a value that begins with --)";
                return r;
            }
            // Moving `i` on keeps the loop from reading the value as an option.
            value = argv[++i];
        }
        // Catches "--record=" and an empty argument; an optional value may be empty and reaches
        // apply that way.
        if (row->argument && value.empty() && !optional) {
            r.error = arg + " needs a value";
            return r;
        }
        // Applied in the order given, so for a row that simply stores its value the last of
        // several wins.
        if (!found.section->apply(found.index, o, value, r.error)) return r.error = made_plain(r.error), r;
        given.rows.push_back(row);
    }
    // Asking for help or the version skips the checks below, so an option whose host was not
    // chosen does not get in the way.
    if (r.help || r.version) return r;
    // Looked at only now, since the option that chooses the host may come last.
    for (const OptionRow* row : given.rows)
        if (!(row->hosts & o.host_bit))
            if (const char* flag = flag_needed(*row)) {
                r.error = std::string(row->name) + " needs " + flag;
                return r;
            }
    // Runs once all values are in place; `given` lets a check tell an option that was given from a
    // default.
    for (const OptionSection* section : sections) section->check(o, given, r.error);
    r.error = made_plain(r.error);
    return r;
}

}  // namespace host
