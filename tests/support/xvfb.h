// A virtual X display of a test's own, and programs started on it, for tests in a real window.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace xvfb {

namespace fs = std::filesystem;

inline bool on_path(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

inline pid_t spawn(const std::vector<std::string>& argv, const std::string& display, const fs::path& dir,
            const fs::path& out, const fs::path& err, int keep_fd = -1) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
    if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    const int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, 0);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o >= 0) ::dup2(o, 1);
    if (e >= 0) ::dup2(e, 2);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keep_fd) ::close(fd);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

inline std::string output_of(const std::string& command) {
    std::string text;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) text += buffer;
        ::pclose(p);
    }
    return text;
}

// A virtual X display of its own; Xvfb picks the free display number itself. A loaded machine
// may leave a server that never takes a client: it is stopped, and another started, twice more.
// It never resets: an X server resets when its last client leaves, and in that reset it makes
// its socket file again if it is gone, which fails where another test's server, choosing its
// number beside it, took the file's name: from then on it turns every new client away.
class VirtualDisplay {
public:
    bool start(const fs::path& logs, std::string& error) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) stop();
            if (start_once(logs, error)) return true;
        }
        return false;
    }
    ~VirtualDisplay() { stop(); }
    // Whether its server still runs; one that ended (it can, under load) is started again, as a
    // new display of its own.
    bool alive() {
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;  // ended: nothing left to stop
        return pid_ > 0;
    }
    bool start_again(std::string& error) {
        const fs::path logs = logs_;
        ended_log_ += log();
        stop();
        return start(logs, error);
    }
    const std::string& name() const { return display_; }
    // What the display's server said on its standard error, for a failure's message.
    std::string log() const { return ended_log_ + output_of("cat " + (logs_ / "xvfb.err").string() + " 2>&1"); }
    std::string run(const std::string& command) const { return output_of("DISPLAY=" + display_ + " " + command + " 2>&1"); }

private:
    bool start_once(const fs::path& logs, std::string& error) {
        logs_ = logs;
        int fds[2];
        if (::pipe(fds) != 0) return error = "no pipe", false;
        pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                     "", "", logs / "xvfb.out", logs / "xvfb.err", fds[1]);
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return error = "Xvfb did not start", false;
        display_ = ":" + number;
        // Ready when a client gets through: a loaded machine may keep the first ones waiting.
        for (int i = 0; i < 200; ++i) {
            if (std::system(("DISPLAY=" + display_ + " xdotool getdisplaygeometry >/dev/null 2>&1").c_str()) == 0)
                return true;
            ::usleep(50'000);
        }
        return error = "Xvfb " + display_ + " takes no clients", false;
    }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        display_.clear();
    }
    pid_t pid_ = -1;
    std::string display_;
    fs::path logs_;
    std::string ended_log_;  // what servers started before this one said
};

}  // namespace xvfb

namespace xvfb {

// A program running in a window on a virtual display.
class Windowed {
public:
    Windowed(VirtualDisplay& display, const std::vector<std::string>& argv, const fs::path& dir)
        : display_(display), dir_(dir), argv_(argv) {
        start();
    }
    ~Windowed() { end_now(); }
    // Waits for the window titled `title` and gives it the keyboard; false after thirty seconds.
    bool focus(const std::string& title) {
        int tries = 1;
        for (int i = 0; i < 600 && window_.empty(); ++i) {
            // A display that turned a client away under load gets four more tries, each after a
            // longer breath, as a player would give it: a server behind on its clients catches up.
            // The program may not have ended: it shows its line in an error box when the display
            // takes it after all, and the box waits for a player.
            if (tries < 5 && err().find("cannot open a window") != std::string::npos) {
                end_now();
                ::usleep(static_cast<useconds_t>(tries) * 400'000);
                ++tries;
                std::string error;
                if (!display_.alive() && !display_.start_again(error)) return false;
                ended_ = false;
                start();
            }
            // Its own window, where two programs' windows have the same title.
            const std::string found =
                display_.run("xdotool search --all --pid " + std::to_string(pid_) + " --name '^" + title + "$'");
            window_ = found.substr(0, found.find('\n'));
            if (window_.empty() || window_.find_first_not_of("0123456789") != std::string::npos) {
                window_.clear();
                ::usleep(50'000);
            }
        }
        if (window_.empty()) return false;
        display_.run("xdotool windowfocus --sync " + window_);
        return true;
    }
    // The X window focus() found; 0 before.
    unsigned long window_id() const { return window_.empty() ? 0 : std::stoul(window_); }
    // xdotool's own words: "key space", "keydown a", "keyup a", "key alt+p".
    void keys(const std::string& what) const { display_.run("xdotool " + what); }
    // CPU seconds used so far, from /proc.
    double cpu_seconds() const {
        std::FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
        if (!f) return 0;
        char line[1024] = {};
        const std::size_t n = std::fread(line, 1, sizeof line - 1, f);
        std::fclose(f);
        std::string s(line, n);
        const auto close = s.rfind(')');
        if (close == std::string::npos) return 0;
        std::vector<std::string> fields;
        std::size_t at = close + 2;
        while (at < s.size()) {
            const auto space = s.find(' ', at);
            fields.push_back(s.substr(at, space - at));
            if (space == std::string::npos) break;
            at = space + 1;
        }
        if (fields.size() < 13) return 0;  // utime and stime are fields 14 and 15 of the line
        return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    // Waits for the program to end; its exit status, or -1 after `seconds`.
    int wait(int seconds) {
        for (int i = 0; i < seconds * 50; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(20'000);
        }
        return -1;
    }
    std::string err() const { return read_file(dir_ / ".window.err"); }
    // Waits up to `seconds` for its standard error to hold `text`; what it holds then.
    std::string err_once(const std::string& text, double seconds) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string now = err();
        while (now.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
            ::usleep(5'000);
            now = err();
        }
        return now;
    }
    bool exited() {
        int status = 0;
        if (!ended_ && ::waitpid(pid_, &status, WNOHANG) == pid_) ended_ = true;
        return ended_;
    }

private:
    void end_now() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ended_ = true;
    }
    void start() { pid_ = spawn(argv_, display_.name(), dir_, dir_ / ".window.out", dir_ / ".window.err"); }
    static std::string read_file(const fs::path& p) {
        std::string text;
        if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
            char b[4096];
            std::size_t n;
            while ((n = std::fread(b, 1, sizeof b, f)) > 0) text.append(b, n);
            std::fclose(f);
        }
        return text;
    }
    VirtualDisplay& display_;
    fs::path dir_;
    std::vector<std::string> argv_;
    pid_t pid_ = -1;
    bool ended_ = false;
    std::string window_;
};

}  // namespace xvfb
