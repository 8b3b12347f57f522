// A program started in the background, for tests where two run at once: waited for with a
// bound, signalled, and killed when the test is done with it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace support {

namespace fs = std::filesystem;

class Process {
public:
    // Runs `argv` in `dir`, with standard input from /dev/null and its output in `out` and `err`,
    // and `env` added to the environment.
    Process(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& out, const fs::path& err,
            const std::vector<std::pair<std::string, std::string>>& env = {})
        : err_(err) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        for (int fd = 3; fd < 256; ++fd) ::close(fd);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    static constexpr int still_running = -1000;
    // The exit status once it has ended within `seconds`; still_running if not; 128 + the signal
    // for one ended by a signal.
    int wait(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            if (!running()) return status_;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
        return running() ? still_running : status_;
    }
    bool running() {
        if (ended_) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
        ended_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    void signal(int which) {
        if (running()) ::kill(pid_, which);
    }
    pid_t pid() const { return pid_; }
    std::string err() const {
        std::ifstream f(err_, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    // Waits up to `seconds` for its standard error to hold `text`; what it holds then.
    std::string err_once(const std::string& text, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string now = err();
        while (now.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            now = err();
        }
        return now;
    }

private:
    pid_t pid_ = -1;
    fs::path err_;
    bool ended_ = false;
    int status_ = 0;
};

}  // namespace support
