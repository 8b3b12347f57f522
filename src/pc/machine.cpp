// Power-on and the run of one program.
#include "pc/machine.h"

#include <cstdio>
#include <cstring>

namespace pc {

namespace {
Machine the_machine;

// Thrown by dos_exit and caught in run, so a program can end from any depth of its calls, with the
// stack unwound on the way.
struct ProgramExit {
    int status;
};
}  // namespace

Machine& machine() { return the_machine; }

void power_on(Host& host, const Settings& settings) {
    // Has to come before the reset: the open descriptors are recorded in the machine itself, and a
    // fresh Machine would forget them.
    close_all_files();
    Machine& m = the_machine;
    m = Machine{};
    m.host = &host;
    m.settings = settings;
    m.vectors[9] = bios_keyboard_routine;
    // A program starts in text mode, as DOS leaves the screen.
    bios_set_mode(mode_text);
}

void power_off() {
    close_all_files();
    the_machine.host = nullptr;
}

void dos_exit(int status) { throw ProgramExit{status}; }

int run(Host& host, const Settings& settings, Entry entry, std::string* ended) {
    power_on(host, settings);
    int status = 0;
    try {
        // A dos_exit yields just a status here; a RunEnd passes on to the outer handler, which
        // also fills `ended`. After a plain return or an exit, `ended` keeps the caller's text.
        try {
            status = entry();
        } catch (const ProgramExit& e) {
            status = e.status;
        }
    } catch (const RunEnd& e) {
        status = e.status;
        if (ended) *ended = e.reason;
    }
    close_all_files();
    if (!machine().error_line.empty()) host.diagnostic(machine().error_line);
    host.finished(screen());
    power_off();
    return status;
}

void Host::diagnostic(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void Host::screen_changed(const ScreenView&) {}

ScreenView screen() {
    const Machine& m = the_machine;
    // The view points into the live arrays, so later drawing shows through it.
    return ScreenView{m.mode,       m.video.data(),    m.dac.data(), m.text.data(),
                      m.cursor_row, m.cursor_column, m.version};
}

}  // namespace pc
