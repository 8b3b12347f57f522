// Faults in the file calls of our own code, for a test build of a program only: linked with
// -Wl,--wrap=write,--wrap=fsync,--wrap=rename, our code's calls of those come here, and the
// programs of the run folder know nothing of it.
//
// ZRV_FAULT="<what> <call> <n>" picks the n-th call of write, fsync or rename (counted from 1)
// and what happens to it:
//   kill-before   the process is killed (SIGKILL) instead of making the call
//   kill-after    the call is made, then the process is killed
//   fail          the call fails with EIO and does nothing
//   unsupported   the call fails with EINVAL and does nothing, as a flush does on a file
//                 system that cannot flush a folder
//   pause-after   the call is made, then the process sleeps for 300 ms
//   pause-before  the process sleeps for 300 ms, then the call is made
// Without ZRV_FAULT every call is made as it is.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern "C" {
ssize_t __real_write(int fd, const void* buffer, size_t count);
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
ssize_t __wrap_write(int fd, const void* buffer, size_t count);
int __wrap_fsync(int fd);
int __wrap_rename(const char* from, const char* to);
}

namespace {

struct Fault {
    char what[16] = "";
    char call[16] = "";
    int n = 0;
};

const Fault& fault() {
    static const Fault chosen = [] {
        Fault f;
        if (const char* text = std::getenv("ZRV_FAULT")) {
            if (std::sscanf(text, "%15s %15s %d", f.what, f.call, &f.n) != 3) {
                std::fprintf(stderr, "ZRV_FAULT: not \"<what> <call> <n>\": %s\n", text);
                std::exit(2);
            }
        }
        return f;
    }();
    return chosen;
}

template <typename Call>
auto with_fault(const char* call, int& count, Call make_call) -> decltype(make_call()) {
    const Fault& f = fault();
    const bool here = std::strcmp(f.call, call) == 0 && ++count == f.n;
    const auto is = [&](const char* what) { return here && std::strcmp(f.what, what) == 0; };
    if (is("kill-before")) ::raise(SIGKILL);
    if (is("pause-before")) {
        const timespec pause = {0, 300'000'000};
        ::nanosleep(&pause, nullptr);
    }
    if (is("fail") || is("unsupported")) {
        errno = is("fail") ? EIO : EINVAL;
        return -1;
    }
    const auto result = make_call();
    const int error = errno;
    if (is("kill-after")) ::raise(SIGKILL);
    if (is("pause-after")) {
        const timespec pause = {0, 300'000'000};
        ::nanosleep(&pause, nullptr);
    }
    errno = error;
    return result;
}

int writes = 0, fsyncs = 0, renames = 0;

}  // namespace

ssize_t __wrap_write(int fd, const void* buffer, size_t count) {
    return with_fault("write", writes, [&] { return __real_write(fd, buffer, count); });
}

int __wrap_fsync(int fd) {
    return with_fault("fsync", fsyncs, [&] { return __real_fsync(fd); });
}

int __wrap_rename(const char* from, const char* to) {
    return with_fault("rename", renames, [&] { return __real_rename(from, to); });
}
