#include "app/host_main.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/data_folders.h"
#include "app/hosts.h"
#include "app/computer_players.h"
#include "app/option_table.h"
#include "app/overlays.h"
#include "app/replays.h"
#include "host/headless/end_files.h"
#include "host/options.h"
#include "host/replay_player.h"
#include "host/run_control.h"
#include "net/lockstep.h"

namespace app {

using host::Host;
using host::Options;

namespace {

// What a program left on the text screen stays readable in the terminal.
void print_text_screen(const std::string& lines) {
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        // On a line of spaces the search stops at the newline itself, or gives npos at the end of
        // the text. Neither is below `end`, so blank lines are dropped: in "  \nHI" the first
        // search gives 2, which is `end`.
        if (lines.find_first_not_of(' ', start) < end) std::fwrite(lines.data() + start, 1, end - start, stdout), std::fputc('\n', stdout);
        start = end + 1;
    }
    std::fflush(stdout);
}

constexpr int host_error = 2;

// The replay playing in a window reached its end and keeps its last screen: said on the
// terminal, where a player who started it from one reads it.
const char* replay_program = "";
void say_replay_over() {
    std::fprintf(stderr, "%s: the replay is over: R plays it again, Esc or closing the window ends it\n", replay_program);
    std::fflush(stderr);
}

int fail(const char* program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return host_error;
}

}  // namespace

int host_main(int argc, char** argv, const host::Program& given) {
    const char* program = given.name;
    Parsed parsed = parse_options(argc, argv);
    if (!parsed.error.empty()) return fail(program, parsed.error);
    if (parsed.help) {
        std::fputs(usage(program).c_str(), stdout);
        // The window's key help, where the program has players' keys (host/key_help.h).
        if (given.pads.bindings_file)
            std::printf("In a window, F1 shows each player's keys as %s binds them, and the window's own keys.\n",
                        given.pads.bindings_file);
        return 0;
    }
    if (parsed.version) {
        std::printf("%s %s\n", program, ZRV_VERSION);
        return 0;
    }
    Options& options = parsed.options.run;
    // From here on the options are sound: a line is for a player who may have no terminal
    // (the desktop menu's), and the host they chose says it its way too.
    const auto failed = [&](const std::string& line) {
        const int status = fail(program, line);
        tell_error(options.host, given.title, std::string(program) + ": " + line);
        return status;
    };
    if (net::lockstep_wanted(parsed.options.lockstep) && !given.plays_with_another)
        return failed(std::string(program) + " plays on one machine: --host and --join are zorvane's");
    // A replay's keys are all the machine takes: nobody else presses any.
    if (!options.replay.empty() && (net::lockstep_wanted(parsed.options.lockstep) || parsed.options.computer.wanted() ||
                                    !parsed.options.headless.input.empty()))
        return failed("--replay plays the replay's keys alone: not with --input, --computer, --host, --join or --room");
    options.program = program;
    options.title = given.title;
    options.icon = given.icon;
    options.overlay = overlay_for(given, computer_against(parsed.options.computer));
    const DataFolders folders = data_folders(options.data_dir, this_process());
    if (!folders.error.empty()) return failed(folders.error);
    options.pad_keys = host::pad_key_map(given.pads, folders.drive);
    pc::Settings settings{options.speed, folders.drive};
    // A replay plays on a drive with the bindings it was recorded with, at the pace it had.
    host::Replay replay;
    std::vector<host::KeyEvent> replay_keys;
    ReplayDrive replay_drive;
    if (!options.replay.empty()) {
        std::string error;
        if (!host::load_replay(options.replay, replay, replay_keys, error) ||
            !host::replay_plays_here(replay, program, ZRV_VERSION, error) ||
            !replay_drive.make(replay, folders.drive, error))
            return failed(error);
        settings = pc::Settings{replay.speed, replay_drive.drive()};
        options.speed = replay.speed;
        options.pad_keys = {};  // the replay's keys are all the machine takes: controllers press none
    }
    std::unique_ptr<Host> host = make_host(options.host, parsed.options);
    if (!host) return failed("this build has no " + options.host + " host (try --help)");
    if (parsed.options.computer.wanted()) {
        std::string error;
        auto computer = computer_around(std::move(host), parsed.options.computer, given, folders.drive, error);
        if (!computer) return failed(error);
        host = std::move(computer);
    }
    // Played with another machine, the settings come to be the host machine's when it starts.
    if (net::lockstep_wanted(parsed.options.lockstep))
        host = net::lockstep_around(std::move(host), settings, given, parsed.options.lockstep);
    host::ReplayPlayer* player = nullptr;
    if (!options.replay.empty()) {
        auto around = std::make_unique<host::ReplayPlayer>(std::move(host), std::move(replay_keys), replay.cut, replay.cut_step);
        player = around.get();
        replay_program = program;
        player->when_over(say_replay_over);
        host = std::move(around);
    }
    host::RunControl control(*host, options, host::write_end_files);
    if (!options.save_replay.empty()) control.keep_replay(replay_head(given, settings.drive, settings.speed));
    std::string error, ended;
    if (!control.start(error) || !host->start(options, error)) return error.empty() ? 0 : failed(error);

    int status = pc::run(control, settings, given.entry, &ended);
    // R in a replay: the machine from the start again, the replay's first key to come.
    while (player && player->take_restart()) {
        ended.clear();
        if (!options.save_replay.empty()) control.keep_replay(replay_head(given, settings.drive, settings.speed));
        status = pc::run(control, settings, given.entry, &ended);
    }
    if (!ended.empty()) std::fprintf(stderr, "%s: %s\n", program, ended.c_str());
    if (!control.output_errors().empty()) {
        // One line each, each with the program's name.
        const std::string& errors = control.output_errors();
        for (std::size_t start = 0; start <= errors.size();) {
            const std::size_t end = std::min(errors.find('\n', start), errors.size());
            std::fprintf(stderr, "%s: %.*s\n", program, static_cast<int>(end - start), errors.data() + start);
            start = end + 1;
        }
        if (status == 0) status = 1;
    }
    print_text_screen(control.final_text());
    return status;
}

}  // namespace app
