#include "net/lockstep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "host/quoted.h"
#include "net/handshake.h"
#include "net/notice_rows.h"
#include "net/screen_hash.h"

namespace net {

namespace {

using std::chrono::milliseconds;

constexpr auto join_limit = std::chrono::seconds(4);
// A connection to a waiting machine greets it within this, or is dropped: a port probe, a web
// browser or a machine that trickles its bytes never keeps the seat from the real joiner. So
// many may greet at once; a further one takes the place of the one that has waited longest.
constexpr auto greet_limit = std::chrono::seconds(3);
constexpr std::size_t most_greeting = 8;
// The whole handshake, greetings and the host's files, in either role: a machine that sends or
// reads a byte at a time holds neither for longer.
constexpr auto handshake_limit = std::chrono::seconds(10);
constexpr auto linger = milliseconds(1000);
// How often the listening machine looks for a further machine asking to join, and how long a
// real-time wait goes before it looks after the connection.
constexpr auto look_interval = milliseconds(100);
constexpr int64_t real_time_slice_ns = 100'000'000;
constexpr int slice_ms = 10;
constexpr double nominal_speed = 70.0;
constexpr int lockstep_failed = 2;
// A window that lost the other machine says why this long, or until a key.
constexpr auto notice_time = std::chrono::seconds(5);

// What the connection said of the other machine, said of a connection that is not one yet.
std::string as_its(const std::string& line) {
    const std::string other = "the other machine ";
    return line.rfind(other, 0) == 0 ? line.substr(other.size()) : line;
}

// Hands the wrapped host's keys on as this machine's seat's, into what is to be sent.
struct Gather final : pc::KeySink {
    const Seats& seats;
    std::vector<uint8_t>& into;
    Gather(const Seats& s, std::vector<uint8_t>& i) : seats(s), into(i) {}
    void key_byte(uint8_t b) override { into.push_back(seats.own_byte(b)); }
};

// The 16 colours of text mode, as the DAC holds them at power-on (6 bits each).
constexpr uint8_t text_colours[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                         {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                         {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                         {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

}  // namespace

bool lockstep_wanted(const LockstepOptions& options) { return options.role != LockstepOptions::Role::none; }

std::unique_ptr<host::Host> lockstep_around(std::unique_ptr<host::Host> inner, pc::Settings& settings,
                                            const host::Program& program, const LockstepOptions& options) {
    return std::make_unique<LockstepHost>(std::move(inner), settings, program, options);
}

LockstepHost::LockstepHost(std::unique_ptr<host::Host> inner, pc::Settings& settings, const host::Program& program,
                           const LockstepOptions& own)
    : inner_(std::move(inner)), settings_(settings), own_(own), file_names_(program.files.begin(), program.files.end()),
      seat_keys_(program.seats), pads_(program.pads) {}

LockstepHost::~LockstepHost() = default;

// ---- before the first round

bool LockstepHost::start(const host::Options& options, std::string& error) {
    program_ = options.program;
    bool listening = own_.role == LockstepOptions::Role::listen;
    std::vector<SharedFile> files;
    unsigned delay = own_.delay.value_or(default_delay);
    host::Options inner_options = options;
    if (own_.role == LockstepOptions::Role::room) {
        if (!meet_in_room(options, listening, files, delay, error)) return false;
    } else {
        // The waiting machine's window opens at once, to say that it waits and how to join it;
        // the joining one's once it knows the waiting one's pace.
        if (listening) {
            if (!inner_->start(inner_options, error)) return false;
            inner_started_ = true;
        }
        if (listening ? !listen(files, error) : !join(files, delay, error)) return false;
    }
    const int seat = listening ? 0 : 1;
    std::vector<uint8_t> bindings;
    for (const SharedFile& file : files)
        if (seat_keys_.file && file.name == seat_keys_.file) bindings = file.bytes;
    seats_ = Seats(bindings, seat_keys_.players, seat);
    rounds_ = Rounds(delay, seat);
    round_ns_ = std::llround(1e9 / (settings_.speed > 0 ? settings_.speed : nominal_speed));
    inner_options.speed = settings_.speed;
    // The joining machine plays on the waiting one's files: its controllers press the keys bound
    // there, which are the keys its seat takes, not those of its own bindings file.
    if (!listening) inner_options.pad_keys = host::pad_key_map(pads_, settings_.drive);
    if (!inner_started_ && !inner_->start(inner_options, error)) return false;
    inner_started_ = true;
    for (const Round& r : rounds_.opening())
        if (!peer_.send(r, error)) return false;
    return true;
}

bool LockstepHost::next_message(Message& m, std::string& error, Clock::time_point deadline, const std::string& late) {
    for (;;) {
        switch (peer_.receive(m, slice_ms, error)) {
        case Connection::Got::message: return true;
        case Connection::Got::failed: return false;
        case Connection::Got::nothing:
            if (Clock::now() >= deadline) return error = late, false;
            if (Clock::now() - peer_.last_heard() > silence_limit) return error = "the other machine stopped answering", false;
        }
    }
}

bool LockstepHost::listen(std::vector<SharedFile>& files, std::string& error) {
    uint16_t port = 0;
    if (!parse_port(own_.address, port, error) || !read_shared_files(settings_.drive, file_names_, files, error) ||
        !listener_.open(port, error))
        return false;
    std::fprintf(stderr, "%s: waiting for the other machine on port %u (there: %s --join THIS-MACHINE:%u)\n",
                 program_.c_str(), listener_.port(), program_.c_str(), listener_.port());
    const Setup setup{settings_.speed, static_cast<uint8_t>(std::min(own_.delay.value_or(default_delay), most_delay))};
    const std::string port_text = std::to_string(listener_.port());
    waiting_ = &notice({program_ + " waits for the other machine on port " + port_text + ".", "",
                        "There, start:  " + program_ + " --join THIS-MACHINE:" + port_text,
                        "(THIS-MACHINE: this machine's name or address)", "", "Closing this window stops the wait."});
    for (;;) {
        Clock::time_point began;
        if (!greeted_joiner(began, error)) return false;
        // Greeted, the seat is this machine's to give: the files go out within what is left of
        // the handshake's time, or the joiner is dropped too and the wait goes on.
        const auto deadline = began + handshake_limit;
        const auto patience = [&] {
            return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
        };
        std::string why;
        if (welcome(setup, files, [&](const Message& w) { return peer_.send(w, why, patience()); })) break;
        drop(peer_, "took too long over this machine's files");
    }
    std::fprintf(stderr, "%s: %s joined; this machine plays player 1\n", program_.c_str(), peer_.peer_name().c_str());
    return true;
}

// In a room the relay has already paired the two: the one connection is the joiner's, and the
// handshake has the same time as over TCP.
bool LockstepHost::greet_room_joiner(const std::vector<SharedFile>& files, const std::string& who, std::string& error) {
    const auto began = Clock::now();
    const auto deadline = began + handshake_limit;
    const std::string late =
        "the other player did not greet this machine within " + std::to_string(handshake_limit.count()) + " s";
    const Hello mine = hello_of(Role::listen, program_);
    Message m;
    if (!peer_.send(mine, error) || !next_message(m, error, deadline, late)) return false;
    if (watcher_.round_trip) watcher_.round_trip(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    const auto* theirs = std::get_if<Hello>(&m);
    if (!theirs) return error = "the machine that joined did not greet this one", false;
    if (!agree(mine, *theirs, error)) return false;
    const Setup setup{settings_.speed, static_cast<uint8_t>(std::min(own_.delay.value_or(default_delay), most_delay))};
    const auto patience = [&] {
        return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
    };
    if (!welcome(setup, files, [&](const Message& w) { return peer_.send(w, error, patience()); })) return false;
    std::fprintf(stderr, "%s: %s joined; this machine plays player 1\n", program_.c_str(), who.c_str());
    return true;
}

// Connections are taken as they come and each is greeted at once; the first to greet back
// becomes the peer, and every other is dropped. A greeting that differs (another program, another
// version) ends the wait, as it ends the joiner's: both say why. Anything else that connects is
// dropped with a line and the wait goes on.
bool LockstepHost::greeted_joiner(Clock::time_point& began, std::string& error) {
    struct Greeting {
        Connection connection;
        Clock::time_point since;
    };
    std::vector<Greeting> greeting;
    const Hello mine = hello_of(Role::listen, program_);
    for (;;) {
        for (Connection c = listener_.accept(greeting.empty() ? slice_ms : 0); c.open(); c = listener_.accept(0)) {
            std::string unsent;
            if (!c.send(mine, unsent, milliseconds(0))) {
                drop(c, "could not be greeted");
                continue;
            }
            if (greeting.size() >= most_greeting) {
                drop(greeting.front().connection, "had not greeted this machine when more connections came");
                greeting.erase(greeting.begin());
            }
            greeting.push_back({std::move(c), Clock::now()});
        }
        for (std::size_t i = 0; i < greeting.size();) {
            Connection& c = greeting[i].connection;
            Message m;
            std::string why;
            const Connection::Got got = c.receive(m, 0, why);
            const Hello* theirs = got == Connection::Got::message ? std::get_if<Hello>(&m) : nullptr;
            if (theirs && !agree(mine, *theirs, error)) return false;
            if (theirs) {
                peer_ = std::move(c);
                began = greeting[i].since;
                greeting.erase(greeting.begin() + static_cast<std::ptrdiff_t>(i));
                for (Greeting& other : greeting) drop(other.connection, "had not greeted this machine when another did");
                return true;
            }
            const bool late = Clock::now() - greeting[i].since >= greet_limit;
            if (got == Connection::Got::message) drop(c, "did not greet this machine");
            else if (got == Connection::Got::failed) drop(c, as_its(why));
            else if (late) drop(c, "did not greet this machine within " + std::to_string(greet_limit.count()) + " s");
            if (c.open()) {
                ++i;
            } else {
                greeting.erase(greeting.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // A window meanwhile says what this machine waits for, and lets itself be closed.
        const auto shown = inner_->show_notice(*waiting_, "waiting for the other machine", milliseconds(greeting.empty() ? 0 : slice_ms));
        if (shown == host::Host::NoticeEnd::closed) return error.clear(), false;  // the player's choice
        if (!greeting.empty() && !inner_->real_time()) std::this_thread::sleep_for(milliseconds(slice_ms));
    }
}

// One line for a connection that is not the joiner, and the wait goes on.
void LockstepHost::drop(Connection& c, const std::string& why) {
    std::fprintf(stderr, "%s: dropped a connection from %s: it %s; still waiting on port %u\n", program_.c_str(),
                 c.peer_name().c_str(), why.c_str(), listener_.port());
    c.close();
}

bool LockstepHost::join(std::vector<SharedFile>& files, unsigned& delay, std::string& error) {
    Address to;
    if (!parse_address(own_.address, to, error)) return false;
    const auto began = Clock::now();
    const auto deadline = began + join_limit;
    if (!connect_to(to, deadline, peer_, error)) return false;
    return greet_host(host::escaped(to.host) + ":" + std::to_string(to.port), began, deadline, files, delay, error);
}

// `began` is when the handshake began, for its time in all; `deadline` the time to be greeted.
bool LockstepHost::greet_host(const std::string& where, Clock::time_point began, Clock::time_point deadline,
                              std::vector<SharedFile>& files, unsigned& delay, std::string& error) {
    Message m;
    Connection::Got got = Connection::Got::nothing;
    while (got == Connection::Got::nothing && Clock::now() < deadline) got = peer_.receive(m, slice_ms, error);
    if (got == Connection::Got::nothing) return error = "cannot join " + where + ": it does not answer", false;
    if (got == Connection::Got::failed) return false;
    if (std::holds_alternative<Refusal>(m)) return error = where + " already plays with another machine", false;
    const auto* theirs = std::get_if<Hello>(&m);
    if (!theirs) return error = where + " did not greet this machine", false;
    const Hello mine = hello_of(Role::join, program_);
    // Greeted back even when they differ, so that the listening machine can say so too.
    std::string unsent;
    peer_.send(mine, unsent);
    if (!unsent.empty()) return error = unsent, false;
    if (!agree(mine, *theirs, error)) return false;
    Welcome welcome(file_names_);
    for (;;) {
        const std::string late =
            "cannot join " + where + ": its files did not come within " + std::to_string(handshake_limit.count()) + " s";
        if (Clock::now() >= began + handshake_limit) return error = late, false;
        if (!next_message(m, error, began + handshake_limit, late)) return false;
        const Welcome::State state = welcome.take(m, error);
        if (state == Welcome::State::failed) return false;
        if (state == Welcome::State::done) break;
    }
    files = welcome.files();
    if (!folder_.make(files, error)) return false;
    settings_.drive = pc::Drive{folder_.path(), {}};
    settings_.speed = welcome.setup().speed;
    delay = welcome.setup().delay;
    std::fprintf(stderr, "%s: joined %s; this machine plays player 2\n", program_.c_str(), where.c_str());
    return true;
}

// ---- rounds

void LockstepHost::take_keys(const pc::BusPoint& at) {
    Gather gather(seats_, pending_);
    try {
        inner_->pump(at, gather);
    } catch (const pc::RunEnd&) {
        ended_early_ = true;
        throw;
    }
}

void LockstepHost::pump(const pc::BusPoint& at, pc::KeySink& keys) {
    take_keys(at);
    const bool waiting = open_wait_;
    open_wait_ = false;
    if (at.copies == round_copies_ && !waiting) return;
    round_copies_ = at.copies;
    play_round(at, waiting, keys);
}

void LockstepHost::play_round(const pc::BusPoint& at, bool waiting, pc::KeySink& keys) {
    const Check here{0, at.step, at.copies, have_screen_ ? screen_hash(screen_) : 0};
    const bool idle = waiting && !inner_->keys_while_waiting(at);
    const Round mine = rounds_.begin(here, pending_, idle);
    std::string error;
    if (!peer_.send(mine, error)) fail(their_run_ended_ ? "the other machine's run ended before this one's" : error);
    wait_for_theirs(at);
    std::vector<uint8_t> delivered;
    switch (rounds_.deliver(waiting, delivered, error)) {
    case Rounds::Outcome::disagree:
        // The other machine may not have come as far: it hears why from this one, not only that
        // the connection went.
        if (const auto& stop = rounds_.disagreement()) told_ = peer_.send(*stop, error, milliseconds(100));
        fail(error);
    case Rounds::Outcome::stuck:
        ended_early_ = true;
        throw pc::RunEnd{0, "the program waits for a key, and neither machine has one to give"};
    case Rounds::Outcome::play: break;
    }
    for (const uint8_t b : delivered) keys.key_byte(b);
}

bool LockstepHost::take_message(const Message& m, std::string& error) {
    if (const auto* r = std::get_if<Round>(&m)) return rounds_.take(*r, error);
    if (const auto* stop = std::get_if<Stop>(&m)) fail(rounds_.stopped(*stop));
    if (std::holds_alternative<Bye>(m)) their_run_ended_ = true;
    else if (!std::holds_alternative<Ping>(m)) return error = "the other machine sent a greeting in the middle of the run", false;
    return true;
}

void LockstepHost::wait_for_theirs(const pc::BusPoint& at) {
    while (!rounds_.ready()) {
        Message m;
        std::string error;
        switch (peer_.receive(m, slice_ms, error)) {
        case Connection::Got::message:
            if (!take_message(m, error)) fail(error);
            continue;
        case Connection::Got::failed: fail(their_run_ended_ ? "the other machine's run ended before this one's" : error);
        case Connection::Got::nothing: break;
        }
        if (Clock::now() - peer_.last_heard() > silence_limit) fail("the other machine stopped answering");
        look_after(at);
    }
}

// What a machine does whenever it may have been away a while: says it is still there, turns
// away a machine that asks to join, reads what has come, and keeps a window's events flowing.
void LockstepHost::look_after(const pc::BusPoint& at) {
    const auto now = Clock::now();
    std::string error;
    if (now - peer_.last_sent() >= ping_after) peer_.send(Ping{}, error);
    if (now >= next_look_) {
        next_look_ = now + look_interval;
        for (Connection other = listener_.accept(0); other.open(); other = listener_.accept(0)) {
            std::string ignored;
            other.send(Refusal{Refusal::busy}, ignored, milliseconds(0));
        }
    }
    // A connection that has gone is told at the next round that needs it: the other machine may
    // have ended where this one is about to end too.
    Message m;
    while (peer_.receive(m, 0, error) == Connection::Got::message)
        if (!take_message(m, error)) fail(error);
    if (inner_->real_time()) take_keys(at);
}

// ---- waits

int64_t LockstepHost::wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) {
    if (kind == pc::WaitKind::input) {
        open_wait_ = true;
        return wait_for_key(at);
    }
    if (inner_->real_time()) pass_real_time(kind, at, until_ns);
    else if (Clock::now() >= next_look_) look_after(at);
    return until_ns;
}

// The wrapped host lets real time pass as it would, a slice at a time, and its keys are
// gathered as they come; machine time takes the whole wait whatever woke it.
void LockstepHost::pass_real_time(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) {
    pc::BusPoint from = at;
    while (from.time_ns < until_ns) {
        const int64_t end = kind == pc::WaitKind::pace ? until_ns : std::min(until_ns, from.time_ns + real_time_slice_ns);
        int64_t reached;
        try {
            reached = inner_->wait(kind, from, end);
        } catch (const pc::RunEnd&) {
            ended_early_ = true;
            throw;
        }
        from.time_ns = std::max(from.time_ns, reached);
        look_after(at);
    }
}

// A wait for a key is one round, in which machine time stands still, as in a window. In real time
// it lasts a round's length. Without real time the wrapped host is not asked at all: a key script
// plays by its stamps alone, as the other machine's keys may end the wait before its own would.
int64_t LockstepHost::wait_for_key(const pc::BusPoint& at) {
    if (inner_->real_time()) pass_real_time(pc::WaitKind::delay, at, at.time_ns + round_ns_);
    else if (Clock::now() >= next_look_) look_after(at);
    return at.time_ns;
}

// ---- the screen, and the end

void LockstepHost::copied(const pc::ScreenView& screen, const pc::BusPoint& at) {
    screen_ = screen;
    have_screen_ = true;
    if (watcher_.copied) watcher_.copied(at.copies, screen_hash(screen));
    inner_->copied(screen, at);
}

void LockstepHost::screen_changed(const pc::ScreenView& screen) {
    screen_ = screen;
    have_screen_ = true;
    inner_->screen_changed(screen);
}

void LockstepHost::diagnostic(const std::string& line) { inner_->diagnostic(line); }

void LockstepHost::cut_short() {
    ended_early_ = true;
    inner_->cut_short();
}

// The line is said when the run ends, and the status set; a window then says it too.
void LockstepHost::fail(const std::string& line) {
    failure_ = line;
    ended_early_ = true;
    throw pc::RunEnd{lockstep_failed, ""};
}

void LockstepHost::finished(const pc::ScreenView& screen) {
    if (!ended_early_) {
        std::string ignored;
        peer_.send(Bye{}, ignored, milliseconds(100));
    }
    // After a failure nothing is left for the other machine to read, and it may be gone; but a
    // stop it was sent must reach it, which an abrupt close could throw away unread.
    if (failure_.empty() || told_) {
        // A relay ends the other side's room once this one leaves, and what it still holds for
        // it may go with it: this machine leaves only once the other has said its run ended too.
        const auto end = Clock::now() + linger;
        Message m;
        std::string ignored;
        while (failure_.empty() && !their_run_ended_ && Clock::now() < end) {
            const Connection::Got got = peer_.receive(m, slice_ms, ignored);
            if (got == Connection::Got::failed) break;
            if (got == Connection::Got::message && std::holds_alternative<Bye>(m)) their_run_ended_ = true;
        }
        peer_.close_gently(linger);
    }
    peer_.close();
    listener_.close();
    if (failure_.empty()) {
        inner_->finished(screen);
        return;
    }
    // The terminal hears at once; a window says why for a while, or until a key, then closes.
    std::fprintf(stderr, "%s: %s\n", program_.c_str(), failure_.c_str());
    std::fflush(stderr);
    if (inner_->real_time()) {
        const std::string seconds = std::to_string(notice_time.count());
        inner_->show_notice(notice({program_ + ": " + failure_, "", "This window closes in " + seconds + " seconds, or at a key."}),
                            "closes in " + seconds + " s or at a key", notice_time);
    }
    inner_->cut_short();
    inner_->finished(screen);
}

// Lines of text mode, white on black from the 11th row on (higher up where they would not fit
// below), two columns in, broken at spaces; a long link stays whole however many rows it takes.
const pc::ScreenView& LockstepHost::notice(const std::vector<std::string>& lines) {
    notice_text_.assign(pc::text_columns * pc::text_rows, 0x0720);
    notice_video_.assign(65536, 0);
    notice_dac_.assign(256, pc::RGB{0, 0, 0});
    for (int i = 0; i < 16; ++i) notice_dac_[i] = pc::RGB{text_colours[i][0], text_colours[i][1], text_colours[i][2]};
    const std::vector<std::string> rows = notice_rows(lines, pc::text_columns);
    // The cursor's row below them stays on the screen too.
    std::size_t row = std::min<std::size_t>(10, pc::text_rows - std::min<std::size_t>(rows.size() + 1, pc::text_rows));
    for (const std::string& text : rows) {
        for (std::size_t i = 0; i < text.size() && i < pc::text_columns && row < pc::text_rows; ++i)
            notice_text_[row * pc::text_columns + i] = static_cast<uint16_t>(0x0F00 | static_cast<uint8_t>(text[i]));
        ++row;
    }
    // The cursor below the lines, as a program leaves it after printing them.
    notice_view_ = pc::ScreenView{3, notice_video_.data(), notice_dac_.data(), notice_text_.data(),
                                  static_cast<uint8_t>(std::min<std::size_t>(row, pc::text_rows - 1)), 0, ++notice_version_};
    return notice_view_;
}

}  // namespace net
