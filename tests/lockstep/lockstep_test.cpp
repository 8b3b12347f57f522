// Two headless machines in lockstep over the loopback interface: a whole match played from two
// key scripts, what each machine does when the other goes wrong, and what may not be joined.
// Every run is bounded in time, and the machines' folders are looked at before and after.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <thread>

#include "net/handshake.h"
#include "net/protocol.h"
#include "support/folder.h"
#include "support/png_read.h"
#include "support/process.h"
#include "support/waiting_port.h"
#include "support/run_folder.h"

namespace {

namespace fs = std::filesystem;
using support::Folder;
using support::Process;
using Clock = std::chrono::steady_clock;

using support::zorvane;

using support::read_file;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Every file under `dir` with its bytes: what a run may not change.
std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(e.path(), dir).string();
        all[name] = e.is_regular_file() ? read_file(e.path()) : "(folder)";
    }
    return all;
}

// A socket of the test's own on the loopback interface.
int loopback_socket(int port, bool listen_there) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (listen_there) {
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) return ::close(fd), -1;
    } else if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        return ::close(fd), -1;
    }
    return fd;
}

int port_of(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

void send_all(int fd, const std::vector<uint8_t>& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return;
        at += static_cast<std::size_t>(n);
    }
}

std::vector<uint8_t> frame(const net::Message& m) {
    std::vector<uint8_t> out;
    net::encode(m, out);
    return out;
}

// Reads messages from a socket until one that `want` takes, or `seconds` pass.
template <typename Want>
bool read_until(int fd, net::Decoder& decoder, double seconds, Want want) {
    const auto start = Clock::now();
    while (seconds_since(start) < seconds) {
        net::Message m;
        std::string error;
        const auto got = decoder.next(m, error);
        if (got == net::Decoder::Result::bad) return false;
        if (got == net::Decoder::Result::message) {
            if (want(m)) return true;
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        uint8_t buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        decoder.feed(buffer, static_cast<std::size_t>(n));
    }
    return false;
}

// Two machines' folders, and one of the test's own for scripts, shots, logs and the
// temporary folder the machines are given.
struct Lockstep : ::testing::Test {
    Folder host_data{"ls-host"}, join_data{"ls-join"}, work{"ls-work", false};
    std::map<std::string, std::string> host_before, join_before;
    std::unique_ptr<Process> host, joiner;
    std::vector<std::pair<std::string, std::string>> env;

    void SetUp() override {
        fs::create_directories(work / "tmp");
        env = {{"TMPDIR", (work / "tmp").string()}};
    }
    void look_before() {
        host_before = contents(host_data.path);
        join_before = contents(join_data.path);
    }
    // The host, waiting; the port it chose.
    int start_host(std::vector<std::string> args) {
        args.insert(args.begin(), {zorvane(), "--headless", "--host", "0"});
        host = std::make_unique<Process>(args, host_data.path, work / "host.out", work / "host.err", env);
        const int port = support::waiting_port(host->err_once("on port", 10));
        EXPECT_GT(port, 0) << host->err();
        return port;
    }
    void start_joiner(int port, std::vector<std::string> args, const std::string& program = zorvane(),
                      std::vector<std::pair<std::string, std::string>> more_env = {}) {
        args.insert(args.begin(), {program, "--headless", "--join", "127.0.0.1:" + std::to_string(port)});
        more_env.insert(more_env.begin(), env.begin(), env.end());
        joiner = std::make_unique<Process>(args, join_data.path, work / "join.out", work / "join.err", more_env);
    }
    std::string script(const std::string& name, const std::string& text) {
        work.write(name, text);
        return (work / name).string();
    }
    // Both machines say they play, once the handshake is over: then the run is theirs.
    void expect_both_playing() {
        EXPECT_NE(host->err_once("this machine plays player 1", 10).find("this machine plays player 1"), std::string::npos)
            << host->err();
        EXPECT_NE(joiner->err_once("this machine plays player 2", 10).find("this machine plays player 2"), std::string::npos)
            << joiner->err();
    }
    void expect_nothing_written() {
        EXPECT_EQ(contents(host_data.path), host_before);
        EXPECT_EQ(contents(join_data.path), join_before);
        EXPECT_TRUE(fs::is_empty(work / "tmp")) << "the joiner's private folder is left";
    }
};

// ---- a whole match

// Player 1 starts the match and destroys its own ship with two shells burst beside it; player 2
// flies meanwhile, with its own keys and with player 1's, which its machine takes as its own.
const std::string host_keys =
    "@6 down Space\n@7 up Space\n#2 down S\n#3 up S\n#82 down LShift\n#83 up LShift\n#83 down S\n#84 up S\n"
    "#163 down LShift\n#164 up LShift\n";
const std::string join_keys = "#10 down A\n#30 up A\n#40 down Up\n#41 up Up\n#50 down Right\n#70 up Right\n"
                              "#90 down W\n#91 up W\n";
// The same keys as one machine alone gets them: each delivered `delay` rounds later, which in a
// match is `delay` copies and while the title waits for a key `delay` steps; player 2's A and W
// as the keys of player 2's seat (Left, Up), player 1's keys first where both fall together.
std::string merged_keys(int d) {
    auto at = [&](char kind, int n) { return std::string(1, kind) + std::to_string(n + d) + " "; };
    return at('@', 6) + "down Space\n" + at('@', 7) + "up Space\n" + at('#', 2) + "down S\n" + at('#', 3) + "up S\n" +
           at('#', 10) + "down 0x4b\n" + at('#', 30) + "up 0x4b\n" + at('#', 40) + "down Up\n" + at('#', 41) + "up Up\n" +
           at('#', 50) + "down Right\n" + at('#', 70) + "up Right\n" + at('#', 82) + "down LShift\n" + at('#', 83) +
           "up LShift\n" + at('#', 83) + "down S\n" + at('#', 84) + "up S\n" + at('#', 90) + "down 0x48\n" + at('#', 91) +
           "up 0x48\n" + at('#', 163) + "down LShift\n" + at('#', 164) + "up LShift\n";
}

// Forwards bytes both ways between two sockets, each `latency_ms` late: a slow link.
class SlowLink {
public:
    SlowLink(int to_port, int latency_ms) : latency_(latency_ms) {
        listener_ = loopback_socket(0, true);
        port_ = port_of(listener_);
        thread_ = std::thread([this, to_port] { run(to_port); });
    }
    ~SlowLink() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    struct Late {
        Clock::time_point due;
        std::vector<uint8_t> bytes;
    };
    void run(int to_port) {
        pollfd l{listener_, POLLIN, 0};
        while (!stop_ && ::poll(&l, 1, 50) <= 0) {
        }
        if (stop_) return;
        const int a = ::accept(listener_, nullptr, nullptr);
        const int b = loopback_socket(to_port, false);
        const int ends[2] = {a, b};
        std::deque<Late> queues[2];  // bytes read from ends[i], for the other end
        bool open = a >= 0 && b >= 0;
        while (!stop_ && (open || !queues[0].empty() || !queues[1].empty())) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            ::poll(p, open ? 2 : 0, 2);
            for (int i = 0; i < 2 && open; ++i)
                if (p[i].revents) {
                    uint8_t buffer[4096];
                    const ssize_t n = ::recv(ends[i], buffer, sizeof buffer, 0);
                    if (n <= 0) open = false;
                    else queues[i].push_back({Clock::now() + std::chrono::milliseconds(latency_), {buffer, buffer + n}});
                }
            for (int i = 0; i < 2; ++i)
                while (!queues[i].empty() && queues[i].front().due <= Clock::now()) {
                    send_all(ends[1 - i], queues[i].front().bytes);
                    queues[i].pop_front();
                }
        }
        ::close(a);
        ::close(b);
    }
    int listener_ = -1, port_ = 0, latency_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct MatchCase {
    const char* name;
    int delay;               // 0: the default, 3
    bool own_files_differ;   // the joiner's zorvane.kbd swaps the seats, and it has no title.raw
    int latency_ms;          // > 0: over a slow link
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

struct WholeMatch : Lockstep, ::testing::WithParamInterface<MatchCase> {};

std::vector<std::string> frames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(WholeMatch, BothMachinesShowEveryCopyAsOneMachinePlayingTheMergedKeys) {
    const MatchCase c = GetParam();
    const int d = c.delay ? c.delay : 3;
    if (c.own_files_differ) {
        join_data.write("zorvane.kbd", "\x48\x4B\x4D\x50\x36\x11\x1E\x20\x1F\x2A");
        fs::remove(join_data / "title.raw");
    }
    look_before();
    std::vector<std::string> host_args = {"--input", script("host.txt", host_keys), "--shots", (work / "host-shots").string(),
                                          "--screen-out", (work / "host.png").string()};
    if (c.delay) host_args.insert(host_args.end(), {"--delay", std::to_string(c.delay)});
    const int port = start_host(host_args);
    std::unique_ptr<SlowLink> link;
    if (c.latency_ms) link = std::make_unique<SlowLink>(port, c.latency_ms);
    start_joiner(link ? link->port() : port,
                 {"--input", script("join.txt", join_keys), "--shots", (work / "join-shots").string(), "--screen-out",
                  (work / "join.png").string()});
    EXPECT_EQ(host->wait(120), 0) << host->err();
    EXPECT_EQ(joiner->wait(10), 0) << joiner->err();
    EXPECT_NE(host->err().find("neither machine has one to give"), std::string::npos) << host->err();

    Folder single{"ls-single"};
    const auto alone = Process({zorvane(), "--headless", "--input", script("merged.txt", merged_keys(d)), "--shots",
                                (work / "single-shots").string(), "--screen-out", (work / "single.png").string()},
                               single.path, work / "single.out", work / "single.err")
                           .wait(60);
    ASSERT_EQ(alone, 0);

    const auto names = frames(work / "single-shots");
    ASSERT_GT(names.size(), 160u);
    EXPECT_EQ(frames(work / "host-shots"), names);
    EXPECT_EQ(frames(work / "join-shots"), names);
    for (const std::string& name : names) {
        const std::string expected = read_file(work / "single-shots" / name);
        ASSERT_TRUE(read_file(work / "host-shots" / name) == expected) << "the host's " << name;
        ASSERT_TRUE(read_file(work / "join-shots" / name) == expected) << "the joiner's " << name;
    }
    // Played to a destruction: after the match the title again, and its counts, which are written
    // after the title's copy, on the screen each run ended on.
    EXPECT_TRUE(read_file(work / "host-shots" / names.back()) == read_file(work / "host-shots" / names.front()));
    const std::string end = read_file(work / "single.png");
    EXPECT_FALSE(end.empty());
    EXPECT_TRUE(read_file(work / "host.png") == end);
    EXPECT_TRUE(read_file(work / "join.png") == end);
    EXPECT_FALSE(read_file(work / "host.png") == read_file(work / "host-shots" / names.front()));
    expect_nothing_written();
}

INSTANTIATE_TEST_SUITE_P(Lockstep, WholeMatch,
                         ::testing::Values(MatchCase{"DefaultDelay", 0, false, 0}, MatchCase{"DelayOne", 1, true, 0},
                                           MatchCase{"DelayEight", 8, false, 0}, MatchCase{"SlowLink", 3, false, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the other machine goes away

struct Fault {
    const char* name;
    bool stop_the_host;  // else the joiner
    int signal;
    const char* line;
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

struct OtherMachineGone : Lockstep, ::testing::WithParamInterface<Fault> {};

TEST_P(OtherMachineGone, TheRemainingOneEndsInTimeAndSaysWhy) {
    const Fault f = GetParam();
    look_before();
    // Host killed: while the title waits for a key that is far off. Joiner killed: mid-match,
    // which goes on with nobody pressing a key.
    const int port = start_host({"--input", script("host.txt", f.stop_the_host ? "@100000000 down Space\n" : "@6 down Space\n")});
    start_joiner(port, {});
    ASSERT_NO_FATAL_FAILURE(expect_both_playing());
    ASSERT_TRUE(host->running()) << host->err();
    ASSERT_TRUE(joiner->running()) << joiner->err();
    Process& gone = f.stop_the_host ? *host : *joiner;
    Process& left = f.stop_the_host ? *joiner : *host;
    gone.signal(f.signal);
    const auto start = Clock::now();
    const int status = left.wait(20);
    EXPECT_LT(seconds_since(start), 15.0) << "its 5 s, with room for a busy machine";
    EXPECT_NE(status, 0);
    EXPECT_NE(status, Process::still_running);
    EXPECT_NE(left.err().find(f.line), std::string::npos) << left.err();
    gone.signal(SIGKILL);
    gone.wait(5);
    if (&gone == joiner.get()) fs::remove_all(work / "tmp"), fs::create_directories(work / "tmp");  // killed: no clean-up
    expect_nothing_written();
}

INSTANTIATE_TEST_SUITE_P(Lockstep, OtherMachineGone,
                         ::testing::Values(Fault{"JoinerKilled", false, SIGKILL, "the other machine closed the connection"},
                                           Fault{"HostKilled", true, SIGKILL, "the other machine closed the connection"},
                                           Fault{"JoinerStopsAnswering", false, SIGSTOP, "the other machine stopped answering"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A joiner ended by a signal leaves nothing of the host's files behind, whichever signal it is
// (those that end a process, and are not SIGKILL); one that only has its socket's other end go
// away is told so in a line, never ended by SIGPIPE.
TEST_F(Lockstep, AJoinerEndedByAnySignalRemovesItsPrivateFolder) {
    look_before();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGRTMIN}) {
        const std::string what = std::string("signal ") + std::to_string(signal);
        fs::remove(work / "host.err");  // the last round's lines are not this one's
        fs::remove(work / "join.err");
        const int port = start_host({"--input", script("host.txt", "@100000000 down Space\n")});
        start_joiner(port, {"--input", script("join.txt", "")});
        ASSERT_NE(joiner->err_once("plays player 2", 10).find("plays player 2"), std::string::npos) << joiner->err();
        ASSERT_FALSE(fs::is_empty(work / "tmp")) << what << ": the private folder is there while it plays";
        joiner->signal(signal);
        EXPECT_EQ(joiner->wait(10), 128 + signal) << what;
        EXPECT_TRUE(fs::is_empty(work / "tmp")) << what;
        EXPECT_EQ(host->wait(10), 2) << what;
        EXPECT_NE(host->err().find("the other machine closed the connection"), std::string::npos) << host->err();
    }
    expect_nothing_written();
}

TEST_F(Lockstep, AJoinerWithoutATemporaryFolderSaysWhy) {
    look_before();
    const int port = start_host({"--input", script("host.txt", "@100000000 down Space\n")});
    env = {{"TMPDIR", "/dev/null"}};
    start_joiner(port, {"--input", script("join.txt", "")});
    EXPECT_EQ(joiner->wait(10), 2);
    EXPECT_EQ(joiner->err(), "zorvane: cannot make a private folder for the other machine's files: the temporary folder "
                             "\"/dev/null\" is no folder to make it in (Not a directory)\n");
    EXPECT_EQ(host->wait(10), 2) << host->err();
    expect_nothing_written();
}

// The setup learns the keys pressed on its own machine, and the intro has nothing to play
// together: both refuse another machine in one line, before anything waits or connects.
TEST_F(Lockstep, TheSetupAndTheIntroPlayOnOneMachineOnly) {
    look_before();
    const int silent = loopback_socket(0, true);
    for (const char* program : {"zrvsetup", "zrvintro"})
        for (const std::vector<std::string>& args : {std::vector<std::string>{"--host", "0"},
                                                     std::vector<std::string>{"--join", "127.0.0.1:" + std::to_string(port_of(silent))}}) {
            std::vector<std::string> argv = {(fs::path(ZRV_RUN_DIR) / program).string(), "--headless"};
            argv.insert(argv.end(), args.begin(), args.end());
            Process p(argv, join_data.path, work / "one.out", work / "one.err", env);
            EXPECT_EQ(p.wait(10), 2) << program << " " << args[0];
            EXPECT_EQ(p.err(), std::string(program) + ": " + program + " plays on one machine: --host and --join are zorvane's\n");
        }
    pollfd p{silent, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "nothing connected";
    ::close(silent);
    expect_nothing_written();
}

// ---- joining what cannot be joined

TEST_F(Lockstep, AJoinThatFindsNobodyEndsInTime) {
    const int closed = [] {
        const int fd = loopback_socket(0, true);
        const int port = port_of(fd);
        ::close(fd);
        return port;
    }();
    const int silent = loopback_socket(0, true);  // takes the connection, never says a word
    look_before();
    for (const auto& [port, line] : {std::pair{closed, "Connection refused"}, std::pair{port_of(silent), "does not answer"}}) {
        const auto start = Clock::now();
        start_joiner(port, {});
        const int status = joiner->wait(20);
        EXPECT_LT(seconds_since(start), 15.0);
        EXPECT_EQ(status, 2) << joiner->err();
        EXPECT_NE(joiner->err().find(line), std::string::npos) << joiner->err();
    }
    ::close(silent);
    expect_nothing_written();
}

TEST_F(Lockstep, ASecondJoinerIsTurnedAway) {
    look_before();
    const int port = start_host({"--input", script("host.txt", "@6 down Space\n")});
    start_joiner(port, {});
    expect_both_playing();
    Process second({zorvane(), "--headless", "--join", "127.0.0.1:" + std::to_string(port)}, join_data.path,
                   work / "second.out", work / "second.err", env);
    const auto start = Clock::now();
    EXPECT_EQ(second.wait(20), 2);
    EXPECT_LT(seconds_since(start), 15.0);
    EXPECT_NE(second.err().find("already plays with another machine"), std::string::npos) << second.err();
    EXPECT_TRUE(host->running()) << host->err();
    EXPECT_TRUE(joiner->running()) << joiner->err();
    host->signal(SIGTERM);
    joiner->wait(10);
    expect_nothing_written();
}

// ---- a peer that is not what it should be

// What a machine of the test's own says, byte for byte, after the greeting it waits for (none
// when it is the host and speaks first).
struct Stranger {
    const char* name;
    bool is_host;  // the real machine it meets is then the joiner
    std::vector<uint8_t> (*says)();
    const char* line;
};

std::vector<uint8_t> garbage() { return std::vector<uint8_t>(64, 0x5A); }
std::vector<uint8_t> other_version() { return frame(net::Hello{net::protocol_version, net::Role::listen, "zorvane", "0.0-other"}); }
std::vector<uint8_t> other_program() { return frame(net::Hello{net::protocol_version, net::Role::join, "zrvsetup", ""}); }
std::vector<uint8_t> round_out_of_turn() {
    std::vector<uint8_t> bytes = frame(net::hello_of(net::Role::listen, "zorvane"));
    // With a title picture, so that the program gets as far as its first round.
    net::welcome(net::Setup{70, 3},
                 {{"zorvane.kbd", false, {}}, {"title.raw", true, std::vector<uint8_t>(64000, 1)}, {"cube.raw", false, {}}},
                 [&](const net::Message& m) { return net::encode(m, bytes), true; });
    net::encode(net::Round{9, false, net::Check{6, 0, 0, 0}, {}}, bytes);
    return bytes;
}

// A host that would have the joiner's machine take a copy in thirty years: the joiner's clock
// would run past its range.
std::vector<uint8_t> a_speed_out_of_range() {
    std::vector<uint8_t> bytes = frame(net::hello_of(net::Role::listen, "zorvane"));
    net::encode(net::Setup{1e-9, 3}, bytes);
    return bytes;
}

void PrintTo(const Stranger& s, std::ostream* os) { *os << s.name; }

struct Strangers : Lockstep, ::testing::WithParamInterface<Stranger> {};

TEST_P(Strangers, AreToldApartInTimeWithOneLine) {
    const Stranger s = GetParam();
    look_before();
    int fd = -1;
    Process* real = nullptr;
    if (s.is_host) {
        const int listener = loopback_socket(0, true);
        start_joiner(port_of(listener), {});
        fd = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        real = joiner.get();
    } else {
        fd = loopback_socket(start_host({}), false);
        net::Decoder decoder;
        ASSERT_TRUE(read_until(fd, decoder, 5, [](const net::Message& m) { return std::holds_alternative<net::Hello>(m); }));
        real = host.get();
    }
    ASSERT_GE(fd, 0);
    const auto start = Clock::now();
    send_all(fd, s.says());
    EXPECT_EQ(real->wait(20), 2) << real->err();
    EXPECT_LT(seconds_since(start), 15.0);
    EXPECT_NE(real->err().find(s.line), std::string::npos) << real->err();
    ::close(fd);
    expect_nothing_written();
}

INSTANTIATE_TEST_SUITE_P(
    Lockstep, Strangers,
    ::testing::Values(Stranger{"GarbageFromAHost", true, garbage, "sent something this one cannot read"},
                      Stranger{"AnotherVersion", true, other_version, "runs zorvane 0.0-other, this one zorvane"},
                      Stranger{"AnotherProgram", false, other_program, "runs zrvsetup , this one zorvane"},
                      Stranger{"ARoundOutOfTurn", true, round_out_of_turn, "sent round 9 where round 1 was due"},
                      Stranger{"ASpeedOutOfRange", true, a_speed_out_of_range, "a setup with a speed out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- what connects to a waiting machine and is not a joiner

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

int count_dropped(const std::string& err) { return static_cast<int>(count_of(err, ": dropped a connection from 127.0.0.1:")); }

// Whatever connects and does not greet within a few seconds, or says something else, is dropped
// with one line each, and the real joiner that comes after them plays.
TEST_F(Lockstep, AWaitingMachineDropsWhatDoesNotGreetItAndGoesOnWaiting) {
    look_before();
    const int port = start_host({"--input", script("host.txt", "@6 down Space\n")});
    const std::string http = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const struct {
        const char* what;
        std::vector<uint8_t> says;
        bool hang_up;  // closes at once after saying it, else stays silent
        const char* line;
    } strays[] = {
        {"a port probe", {}, true, "it closed the connection"},
        {"a web browser", {http.begin(), http.end()}, false, "it sent something this one cannot read"},
        {"garbage", garbage(), false, "it sent something this one cannot read"},
        {"a silent one", {}, false, "it did not greet this machine within 3 s"},
        {"a round for a greeting", frame(net::Round{1, false, net::Check{}, {}}), false, "it did not greet this machine"},
    };
    std::vector<int> open;
    for (const auto& s : strays) {
        const auto start = Clock::now();
        const int before = count_dropped(host->err());
        const int fd = loopback_socket(port, false);
        ASSERT_GE(fd, 0) << s.what;
        send_all(fd, s.says);
        if (s.hang_up) ::close(fd);
        else open.push_back(fd);
        std::string err = host->err();
        while (count_dropped(err) == before && seconds_since(start) < 15) err = host->err_once("\n", 0.05);
        EXPECT_EQ(count_dropped(err), before + 1) << s.what << ": " << err;
        EXPECT_NE(err.find(s.line), std::string::npos) << s.what << ": " << err;
        EXPECT_LT(seconds_since(start), 12.0) << s.what;
        EXPECT_TRUE(host->running()) << s.what << ": " << err;
    }
    for (int fd : open) ::close(fd);
    start_joiner(port, {"--input", script("join.txt", "")});
    EXPECT_NE(joiner->err_once("this machine plays player 2", 10).find("this machine plays player 2"), std::string::npos)
        << joiner->err();
    EXPECT_NE(host->err_once("this machine plays player 1", 10).find("this machine plays player 1"), std::string::npos)
        << host->err();
    EXPECT_EQ(count_dropped(host->err()), static_cast<int>(std::size(strays))) << host->err();
    host->signal(SIGTERM);
    joiner->wait(10);
    host->wait(10);
    expect_nothing_written();
}

// Slowloris: connections that send their greeting a byte at a time keep no seat. While they
// trickle, the real joiner joins at once, and each of them is dropped with a line.
TEST_F(Lockstep, ConnectionsThatTrickleKeepNoSeatFromTheJoiner) {
    look_before();
    const int port = start_host({"--input", script("host.txt", "@6 down Space\n")});
    const std::vector<uint8_t> hello = frame(net::hello_of(net::Role::join, "zorvane"));
    std::vector<int> slow;
    for (int i = 0; i < 3; ++i) slow.push_back(loopback_socket(port, false));
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        for (std::size_t at = 0; at + 1 < hello.size() && !stop; ++at) {
            for (int fd : slow) send_all(fd, {hello[at]});
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    start_joiner(port, {"--input", script("join.txt", "")});
    EXPECT_NE(joiner->err_once("this machine plays player 2", 10).find("this machine plays player 2"), std::string::npos)
        << joiner->err();
    stop = true;
    trickle.join();
    // The host's own lines say the seat went to the joiner while they were still trickling: each
    // is dropped because another greeted first, none because its own time ran out.
    const std::string said = host->err_once("when another did", 5);
    EXPECT_EQ(count_of(said, "had not greeted this machine when another did"), 3u) << host->err();
    EXPECT_EQ(count_of(said, "did not greet this machine within"), 0u) << host->err();
    for (int fd : slow) ::close(fd);
    host->signal(SIGTERM);
    joiner->wait(10);
    host->wait(10);
    expect_nothing_written();
}

// A waiting machine that trickles its files holds the joiner no longer than the handshake's
// whole time, however steadily the bytes come.
TEST_F(Lockstep, AHostThatTricklesItsFilesIsLeftInTime) {
    look_before();
    const int listener = loopback_socket(0, true);
    start_joiner(port_of(listener), {});
    const int fd = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    std::vector<uint8_t> welcome = frame(net::hello_of(net::Role::listen, "zorvane"));
    net::welcome(net::Setup{70, 3},
                 {{"zorvane.kbd", false, {}}, {"title.raw", true, std::vector<uint8_t>(64000, 1)}, {"cube.raw", false, {}}},
                 [&](const net::Message& m) { return net::encode(m, welcome), true; });
    const auto start = Clock::now();
    for (std::size_t at = 0; at < welcome.size() && joiner->running() && seconds_since(start) < 30; at += 40) {
        send_all(fd, {welcome.begin() + static_cast<std::ptrdiff_t>(at),
                      welcome.begin() + static_cast<std::ptrdiff_t>(std::min(at + 40, welcome.size()))});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(joiner->wait(10), 2) << joiner->err();
    // Its whole time, not the few seconds a greeting has: the bytes never stopped coming.
    EXPECT_GT(seconds_since(start), 6.0);
    EXPECT_NE(joiner->err().find("its files did not come within 10 s"), std::string::npos) << joiner->err();
    ::close(fd);
    expect_nothing_written();
}

// A joiner of the test's own that plays along, saying at every round where the host machine
// itself said it was, but once of another screen: the host stops there and names the copy.
TEST_F(Lockstep, ScreensThatDifferStopTheRunNamingTheCopy) {
    look_before();
    const int fd = loopback_socket(start_host({"--input", script("host.txt", "@6 down Space\n")}), false);
    net::Decoder decoder;
    ASSERT_TRUE(read_until(fd, decoder, 5, [](const net::Message& m) { return std::holds_alternative<net::Hello>(m); }));
    send_all(fd, frame(net::hello_of(net::Role::join, "zorvane")));
    net::Check tampered;
    for (uint32_t r = 1; r <= 3; ++r) send_all(fd, frame(net::Round{r, false, net::Check{}, {}}));
    ASSERT_TRUE(read_until(fd, decoder, 10, [&](const net::Message& m) {
        const auto* round = std::get_if<net::Round>(&m);
        if (!round || round->check.round == 0) return false;  // its opening rounds: ours went already
        net::Round echo{round->round, false, round->check, {}};
        if (round->check.round == 40) {
            tampered = round->check;
            ++echo.check.hash;
        }
        send_all(fd, frame(echo));
        return round->check.round == 40;
    })) << host->err();
    EXPECT_EQ(host->wait(10), 2);
    EXPECT_NE(host->err().find("their screens differ at copy " + std::to_string(tampered.copies) + " (step " +
                               std::to_string(tampered.step) + ")"),
              std::string::npos)
        << host->err();
    ::close(fd);
    expect_nothing_written();
}

// A joining machine whose screen really differs from a copy on (a fault build of zorvane), in
// a match: both machines stop at that copy, each saying that their screens differ there. The
// one that sees it first tells the other why before it closes, so that neither says only that
// the connection went, however the two happen to be placed when it comes: a few runs show that.
struct ScreensReallyDiffer : Lockstep, ::testing::WithParamInterface<int> {};

TEST_P(ScreensReallyDiffer, BothMachinesStopAtThatCopySayingSo) {
    constexpr int differs_from = 60;
    const std::string differ = "their screens differ at copy " + std::to_string(differs_from) + " (step ";
    // The step the line names, so that both can be held to the same one.
    auto step_named = [&](const std::string& err) {
        const std::size_t at = err.find(differ);
        return at == std::string::npos ? std::string() : err.substr(at + differ.size(), err.find(')', at) - at - differ.size());
    };
    look_before();
    const int port = start_host({"--speed", "max", "--until", "#400", "--input", script("host.txt", "@6 down Space\n@7 up Space\n")});
    start_joiner(port, {"--until", "#400"}, ZRV_DESYNC, {{"ZRV_SCREEN_DIFFERS_FROM", std::to_string(differs_from)}});
    EXPECT_EQ(host->wait(10), 2) << host->err();
    EXPECT_EQ(joiner->wait(10), 2) << joiner->err();
    const std::string at_host = step_named(host->err()), at_joiner = step_named(joiner->err());
    EXPECT_FALSE(at_host.empty()) << host->err();
    EXPECT_FALSE(at_joiner.empty()) << joiner->err();
    EXPECT_EQ(at_host, at_joiner) << "the two machines name different steps";
    expect_nothing_written();
}

INSTANTIATE_TEST_SUITE_P(Lockstep, ScreensReallyDiffer, ::testing::Range(1, 6),
                         [](const auto& info) { return "Run" + std::to_string(info.param); });

}  // namespace
