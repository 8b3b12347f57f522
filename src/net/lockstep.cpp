#include "net/lockstep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "net/handshake.h"
#include "net/screen_hash.h"

namespace net {

namespace {

using std::chrono::milliseconds;

// Both machines send at every round, and a ping when they have sent nothing for a while, so a
// machine that hears nothing for this long has lost the other one.
constexpr auto silence_limit = std::chrono::seconds(4);
constexpr auto ping_after = milliseconds(500);
constexpr auto join_limit = std::chrono::seconds(4);
constexpr auto linger = milliseconds(1000);
// How often the listening machine looks for a further machine asking to join, and how long a
// real-time wait goes before it looks after the connection.
constexpr auto look_interval = milliseconds(100);
constexpr int64_t real_time_slice_ns = 100'000'000;
constexpr int slice_ms = 10;
constexpr double nominal_speed = 70.0;
constexpr int lockstep_failed = 2;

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
      seat_keys_(program.seats) {}

LockstepHost::~LockstepHost() = default;

// ---- before the first round

bool LockstepHost::start(const host::Options& options, std::string& error) {
    program_ = options.program;
    const bool listening = own_.role == LockstepOptions::Role::listen;
    std::vector<SharedFile> files;
    unsigned delay = own_.delay.value_or(default_delay);
    if (listening ? !listen(files, error) : !join(files, delay, error)) return false;
    const int seat = listening ? 0 : 1;
    std::vector<uint8_t> bindings;
    for (const SharedFile& file : files)
        if (seat_keys_.file && file.name == seat_keys_.file) bindings = file.bytes;
    seats_ = Seats(bindings, seat_keys_.players, seat);
    rounds_ = Rounds(delay, seat);
    round_ns_ = std::llround(1e9 / (settings_.speed > 0 ? settings_.speed : nominal_speed));
    host::Options inner_options = options;
    inner_options.speed = settings_.speed;
    if (!inner_->start(inner_options, error)) return false;
    for (const Round& r : rounds_.opening())
        if (!peer_.send(r, error)) return false;
    return true;
}

bool LockstepHost::next_message(Message& m, std::string& error) {
    for (;;) {
        switch (peer_.receive(m, slice_ms, error)) {
        case Connection::Got::message: return true;
        case Connection::Got::failed: return false;
        case Connection::Got::nothing:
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
    do peer_ = listener_.accept(-1);
    while (!peer_.open());
    const Hello mine = hello_of(Role::listen, program_);
    Message m;
    if (!peer_.send(mine, error) || !next_message(m, error)) return false;
    const auto* theirs = std::get_if<Hello>(&m);
    if (!theirs) return error = "the machine that joined did not greet this one", false;
    if (!agree(mine, *theirs, error)) return false;
    const Setup setup{settings_.speed, static_cast<uint8_t>(std::min(own_.delay.value_or(default_delay), most_delay))};
    if (!welcome(setup, files, [&](const Message& w) { return peer_.send(w, error); })) return false;
    std::fprintf(stderr, "%s: %s joined; this machine plays player 1\n", program_.c_str(), peer_.peer_name().c_str());
    return true;
}

bool LockstepHost::join(std::vector<SharedFile>& files, unsigned& delay, std::string& error) {
    Address to;
    if (!parse_address(own_.address, to, error)) return false;
    const auto deadline = Clock::now() + join_limit;
    if (!connect_to(to, deadline, peer_, error)) return false;
    const std::string where = to.host + ":" + std::to_string(to.port);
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
        if (!next_message(m, error)) return false;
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
    if (!peer_.send(mine, error)) fail(error);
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

void LockstepHost::fail(const std::string& line) {
    failure_ = line;
    ended_early_ = true;
    throw pc::RunEnd{lockstep_failed, line};
}

void LockstepHost::finished(const pc::ScreenView& screen) {
    if (!ended_early_) {
        std::string ignored;
        peer_.send(Bye{}, ignored, milliseconds(100));
    }
    // After a failure nothing is left for the other machine to read, and it may be gone; but a
    // stop it was sent must reach it, which an abrupt close could throw away unread.
    if (failure_.empty() || told_) peer_.close_gently(linger);
    peer_.close();
    listener_.close();
    // A window says why before it closes, as it does with a program's last text screen.
    inner_->finished(!failure_.empty() && inner_->real_time() ? notice(failure_) : screen);
}

const pc::ScreenView& LockstepHost::notice(const std::string& line) {
    notice_text_.assign(pc::text_columns * pc::text_rows, 0x0720);
    notice_video_.assign(65536, 0);
    notice_dac_.assign(256, pc::RGB{0, 0, 0});
    for (int i = 0; i < 16; ++i) notice_dac_[i] = pc::RGB{text_colours[i][0], text_colours[i][1], text_colours[i][2]};
    const std::string text = program_ + ": " + line;
    for (std::size_t i = 0; i < text.size() && i < 3 * pc::text_columns; ++i)
        notice_text_[(11 + i / pc::text_columns) * pc::text_columns + i % pc::text_columns] =
            static_cast<uint16_t>(0x0F00 | static_cast<uint8_t>(text[i]));
    // The cursor below the line, as a program leaves it after printing one.
    const auto below = static_cast<uint8_t>(12 + std::min<std::size_t>(text.size(), 3 * pc::text_columns - 1) / pc::text_columns);
    notice_view_ = pc::ScreenView{3, notice_video_.data(), notice_dac_.data(), notice_text_.data(), below, 0, 1};
    return notice_view_;
}

}  // namespace net
