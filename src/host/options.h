// The host options every program's executable takes. The programs themselves read no command line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/overlay.h"
#include "host/pad_keys.h"
#include "host/program.h"

namespace host {

// A point in a run: machine milliseconds since start, a count of whole-screen copies (#N), or a
// count of bus points (@N), which tells apart even those where neither time nor copies move on.
struct Stamp {
    enum Kind { ms, copies, steps } kind = ms;
    double value = 0;  // milliseconds (may have a fraction), or the count
    bool operator==(const Stamp&) const = default;
};

// --speed: whatever a person could want to watch or wait for, from a copy a second to far past
// what a machine keeps up with; 0 (max) stands apart. Kept in range on the command line and from
// the other machine alike, so that every time in the machine stays a sane number of nanoseconds.
constexpr double least_speed = 1;
constexpr double most_speed = 100'000;

// The hosts a program can run on, as bits, so an option can name the ones that take it.
enum HostBit : unsigned { window_host = 1, headless_host = 2 };
constexpr unsigned every_host = window_host | headless_host;

// What every host and run control take; each host and wrapper has a section of its own
// besides (the window's, the headless host's, the lockstep's), parsed by its own rows.
struct Options {
    std::string program;  // the executable's name, for messages and screenshot files
    // Given by the program's executable, not the command line:
    std::string title;   // the window's title (the program's name when empty)
    PadKeyMap pad_keys;  // what controllers press; nothing by default
    Icon (*icon)() = nullptr;  // the window's icon; none by default
    MakeOverlay overlay;       // what a picture carries over it (the game's labels); none by default
    std::string host = "window";  // a name from the host table
    unsigned host_bit = window_host;
    // the run, on any host
    double speed = 70.0;  // 0 = max
    std::optional<Stamp> until;
    std::string record;
    std::string save_replay;  // the run written as a replay (replay_file.h) at the end
    std::string replay;       // a replay to play instead of taking the host's keys
    std::string data_dir;  // the machine's drive: its one folder (default: see app/data_folders.h)
    std::string screen_out;
    std::string text_out;
    bool any_key_ends = false;  // the first key pressed ends the run, and is not handed in
};

// A row of the one option table, as --help prints it.
struct OptionRow {
    const char* name;
    const char* argument;  // nullptr: a flag without a value; "[...]": a value that may be left out
    unsigned hosts;        // the hosts that act on it; others ignore it, or refuse it when it
                           // belongs to a host chosen by a flag of its own
    const char* help;      // continued on further lines after '\n'
};

// The options given so far, by their rows.
struct GivenOptions {
    std::vector<const OptionRow*> rows;
    bool named(const char* name) const;
};

// A module's rows of the option table, each parsed into the module's own section.
class OptionSection {
public:
    virtual ~OptionSection() = default;
    virtual std::size_t size() const = 0;
    virtual const OptionRow& row(std::size_t i) const = 0;
    // Row `i` given with `value`; false with a one-line message.
    virtual bool apply(std::size_t i, Options& run, const std::string& value, std::string& error) = 0;
    // Once every option is read: what does not go together, as a line in `error` (which replaces
    // one a section before found).
    virtual void check(const Options&, const GivenOptions&, std::string&) const {}
};

// A section of type `Section`, filled into `into`, by rows of the module's own.
template <typename Section>
class OptionRows final : public OptionSection {
public:
    struct Row {
        OptionRow row;
        bool (*apply)(Options& run, Section& mine, const std::string& value, std::string& error);
    };
    using Check = void (*)(const Options& run, const Section& mine, const GivenOptions& given, std::string& error);
    OptionRows(std::span<const Row> rows, Section& into, Check check = nullptr) : rows_(rows), into_(into), check_(check) {}
    std::size_t size() const override { return rows_.size(); }
    const OptionRow& row(std::size_t i) const override { return rows_[i].row; }
    bool apply(std::size_t i, Options& run, const std::string& value, std::string& error) override {
        return rows_[i].apply(run, into_, value, error);
    }
    void check(const Options& run, const GivenOptions& given, std::string& error) const override {
        if (check_) check_(run, into_, given, error);
    }

private:
    std::span<const Row> rows_;
    Section& into_;
    Check check_;
};

// The run's own rows (--speed, --until, ...), filled into `run` itself.
OptionRows<Options> run_option_rows(Options& run);

// Parses argv[1..] by the rows of `sections`, in their order; on a bad option returns an error
// message (one line, no trailing newline).
struct ParseResult {
    std::string error;
    bool help = false;
    bool version = false;
};
ParseResult parse_options(int argc, const char* const* argv, Options& run, std::span<OptionSection* const> sections);

// Whole numbers and numbers, as the rows read them.
bool parse_count(const std::string& text, uint64_t& out);
bool parse_number(const std::string& text, double& out);

// Parses "1500", "1500.25", "#120" or "@5000"; false when it is none of them.
bool parse_stamp(const std::string& text, Stamp& out);
// "<what> takes milliseconds (1500), screen copies (#120) or steps (@5000), not "<text>"".
std::string stamp_error(const std::string& what, const std::string& text);

// The help text, from the rows of `sections` (the table parse_options reads).
std::string usage(const std::string& program, std::span<OptionSection* const> sections);

}  // namespace host
