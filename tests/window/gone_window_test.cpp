// The display's word that a window of ours is gone does not decide how the program ends: SDL's
// last event to wake its own wait can reach the server after the window went, and the server's
// BadWindow about it comes back only later, as SDL closes that connection. Any other X error
// still ends the program as Xlib's own handler does.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/in_process_window.h"

namespace {

using namespace in_process;

struct GoneWindow : OnDisplay {
    // In a process of its own: the window opens and closes as a program's does, then an event
    // goes over a connection of its own to the window that was ours, or to one that never was
    // anybody's, and the connection waits for the server's answer. How that process ends.
    int status_after_an_event_to(bool the_window_that_was_ours) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            host::WindowOptions own;
            own.renderer = host::WindowOptions::Renderer::software;
            open(host::Options{}, own);
            Display* ours = nullptr;
            ::Window x_window = 0;
            if (!window || !x11_of(sdl_window(), ours, x_window)) std::_Exit(3);
            window.reset();  // the window goes, and SDL with it
            // A display under load may turn a client away for a moment.
            Display* other = nullptr;
            for (int attempt = 0; attempt < 50 && !other; ++attempt)
                if (!(other = XOpenDisplay(display.name().c_str()))) pause_ms(100);
            if (!other) std::_Exit(4);
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.format = 32;
            e.xclient.window = the_window_that_was_ours ? x_window : XAllocID(other);
            XSendEvent(other, e.xclient.window, False, NoEventMask, &e);
            XSync(other, False);
            std::_Exit(0);
        }
        int status = -1;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(GoneWindow, AnErrorAboutItDoesNotEndTheProgram) { EXPECT_EQ(status_after_an_event_to(true), 0); }

TEST_F(GoneWindow, AnErrorAboutAWindowNeverOursStillEndsItWithStatus1) {
    EXPECT_EQ(status_after_an_event_to(false), 1);
}

}  // namespace
