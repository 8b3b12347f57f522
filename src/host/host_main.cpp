#include "host_main.h"

#include <cstdio>
#include <optional>
#include <string>

#include "headless.h"
#include "options.h"
#include "render.h"
#include "window.h"

namespace host {

namespace {

// What a program left on the text screen stays readable in the terminal.
void print_text_screen(const pc::ScreenView& screen) {
    if (screen.mode != 3) return;
    const std::string lines = text_screen_lines(screen);
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        if (lines.find_first_not_of(' ', start) < end) std::fwrite(lines.data() + start, 1, end - start, stdout), std::fputc('\n', stdout);
        start = end + 1;
    }
    std::fflush(stdout);
}

constexpr int host_error = 2;

int fail(const char* program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return host_error;
}

// Starts the host, runs the program on it, and says on stderr why the run ended early and which
// files could not be written. The run's status; none when the host could not start.
template <typename HostType>
std::optional<int> run_on(const char* program, const Options& options, pc::Entry entry) {
    HostType host;
    std::string error, ended;
    if (!host.start(options, error)) {
        fail(program, error);
        return std::nullopt;
    }
    pc::Settings settings{options.speed};
    if (!options.data_dir.empty()) settings.drive.writable = options.data_dir;
    int status = pc::run(host, settings, entry, &ended);
    if (!ended.empty()) std::fprintf(stderr, "%s: %s\n", program, ended.c_str());
    if (!host.output_errors().empty()) {
        std::fprintf(stderr, "%s: %s\n", program, host.output_errors().c_str());
        if (status == 0) status = 1;
    }
    return status;
}

}  // namespace

int host_main(int argc, char** argv, const char* program, pc::Entry entry) {
    ParseResult parsed = parse_options(argc, argv);
    if (!parsed.error.empty()) return fail(program, parsed.error);
    if (parsed.help) {
        std::fputs(usage(program).c_str(), stdout);
        return 0;
    }
    Options& options = parsed.options;
    options.program = program;
    const std::optional<int> status = options.headless ? run_on<HeadlessHost>(program, options, entry)
                                                       : run_on<WindowHost>(program, options, entry);
    if (!status) return host_error;
    print_text_screen(pc::screen());
    return *status;
}

}  // namespace host
