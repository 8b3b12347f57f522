#include "host_main.h"

#include <cstdio>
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

int fail(const char* program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return 2;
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
    const pc::Settings settings{options.speed};
    std::string error, ended;
    int status = 0;
    if (options.headless) {
        HeadlessHost headless;
        if (!headless.start(options, error)) return fail(program, error);
        status = pc::run(headless, settings, entry, &ended);
        if (!ended.empty()) std::fprintf(stderr, "%s: %s\n", program, ended.c_str());
        if (!headless.output_errors().empty()) {
            std::fprintf(stderr, "%s: %s\n", program, headless.output_errors().c_str());
            if (status == 0) status = 1;
        }
    } else {
        WindowHost window;
        if (!window.start(options, error)) return fail(program, error);
        status = pc::run(window, settings, entry, &ended);
        if (!ended.empty()) std::fprintf(stderr, "%s: %s\n", program, ended.c_str());
        if (!window.output_errors().empty()) {
            std::fprintf(stderr, "%s: %s\n", program, window.output_errors().c_str());
            if (status == 0) status = 1;
        }
    }
    print_text_screen(pc::screen());
    return status;
}

}  // namespace host
