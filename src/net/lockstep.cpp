#include "net/lockstep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "net/room_link.h"
#include "net/screen_hash.h"
#include "net/watcher_host.h"

namespace net {

namespace {

using std::chrono::milliseconds;

constexpr auto linger = milliseconds(1000);
// How often the listening machine looks for a further machine asking to join, and how long a
// real-time wait goes before it looks after the connection.
constexpr auto look_interval = milliseconds(100);
constexpr int64_t real_time_slice_ns = 100'000'000;
constexpr int slice_ms = 10;
constexpr double nominal_speed = 70.0;

// Hands the wrapped host's keys on as this machine's seat's, into what is to be sent.
struct Gather final : pc::KeySink {
    const Seats& seats;
    std::vector<uint8_t>& into;
    Gather(const Seats& s, std::vector<uint8_t>& i) : seats(s), into(i) {}
    void key_byte(uint8_t b) override { into.push_back(seats.own_byte(b)); }
};

}  // namespace

bool lockstep_wanted(const LockstepOptions& options) { return options.role != LockstepOptions::Role::none; }

bool watching_wanted(const LockstepOptions& options) {
    RoomLink link;
    std::string ignored;
    return options.role == LockstepOptions::Role::room && parse_room_link(options.address, link, ignored) && link.watch;
}

std::unique_ptr<host::Host> lockstep_around(std::unique_ptr<host::Host> inner, pc::Settings& settings,
                                            const host::Program& program, const LockstepOptions& options) {
    if (watching_wanted(options)) return std::make_unique<WatcherHost>(std::move(inner), settings, program, options);
    return std::make_unique<LockstepHost>(std::move(inner), settings, program, options);
}

LockstepHost::LockstepHost(std::unique_ptr<host::Host> inner, pc::Settings& settings, const host::Program& program,
                           const LockstepOptions& own)
    : MatchHost(std::move(inner)), settings_(settings), seat_keys_(program.seats), pads_(program.pads),
      meeting_(*inner_, notice_, settings, program, own) {}

LockstepHost::~LockstepHost() = default;

// ---- before the first round

bool LockstepHost::start(const host::Options& options, std::string& error) {
    program_ = options.program;
    if (!meeting_.meet(options, watcher_, error)) return false;
    const int seat = meeting_.seat();
    std::vector<uint8_t> bindings;
    for (const SharedFile& file : meeting_.files())
        if (seat_keys_.file && file.name == seat_keys_.file) bindings = file.bytes;
    seats_ = Seats(bindings, seat_keys_.players, seat);
    rounds_ = Rounds(meeting_.delay(), seat);
    round_ns_ = std::llround(1e9 / (settings_.speed > 0 ? settings_.speed : nominal_speed));
    host::Options inner_options = options;
    inner_options.speed = settings_.speed;
    // The joining machine plays on the waiting one's files: its controllers press the keys bound
    // there, which are the keys its seat takes, not those of its own bindings file.
    if (seat == 1) inner_options.pad_keys = host::pad_key_map(pads_, settings_.drive);
    if (!meeting_.inner_started() && !inner_->start(inner_options, error)) return false;
    for (const Round& r : rounds_.opening())
        if (!peer().send(r, error)) return false;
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
    if (!peer().send(mine, error)) fail(their_run_ended_ ? "the other machine's run ended before this one's" : error);
    wait_for_theirs(at);
    std::vector<uint8_t> delivered;
    switch (rounds_.deliver(waiting, delivered, error)) {
    case Rounds::Outcome::disagree:
        // The other machine may not have come as far: it hears why from this one, not only that
        // the connection went.
        if (const auto& stop = rounds_.disagreement()) told_ = peer().send(*stop, error, milliseconds(100));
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
        switch (peer().receive(m, slice_ms, error)) {
        case Connection::Got::message:
            if (!take_message(m, error)) fail(error);
            continue;
        case Connection::Got::failed: fail(their_run_ended_ ? "the other machine's run ended before this one's" : error);
        case Connection::Got::nothing: break;
        }
        if (Clock::now() - peer().last_heard() > silence_limit) fail("the other machine stopped answering");
        look_after(at);
    }
}

// What a machine does whenever it may have been away a while: says it is still there, turns
// away a machine that asks to join, reads what has come, and keeps a window's events flowing.
void LockstepHost::look_after(const pc::BusPoint& at) {
    const auto now = Clock::now();
    std::string error;
    if (now - peer().last_sent() >= ping_after) peer().send(Ping{}, error);
    if (now >= next_look_) {
        next_look_ = now + look_interval;
        meeting_.turn_away_late_joiners();
    }
    // A connection that has gone is told at the next round that needs it: the other machine may
    // have ended where this one is about to end too.
    Message m;
    while (peer().receive(m, 0, error) == Connection::Got::message)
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

void LockstepHost::finished(const pc::ScreenView& screen) {
    if (!ended_early_) {
        std::string ignored;
        peer().send(Bye{}, ignored, milliseconds(100));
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
            const Connection::Got got = peer().receive(m, slice_ms, ignored);
            if (got == Connection::Got::failed) break;
            if (got == Connection::Got::message && std::holds_alternative<Bye>(m)) their_run_ended_ = true;
        }
        peer().close_gently(linger);
    }
    peer().close();
    meeting_.close_listener();
    finish_inner(screen);
}

}  // namespace net
