#include "net/watcher_host.h"

#include <algorithm>
#include <cstdio>

#include "net/handshake.h"
#include "net/screen_hash.h"

namespace net {

namespace {

using std::chrono::milliseconds;

constexpr auto answer_limit = std::chrono::seconds(4);
constexpr int slice_ms = 10;
// While it catches up the wrapped host gets a breath this often: a window or a page would
// stand still without one.
constexpr auto breath_interval = milliseconds(25);
// Both players send at every round: a room that says nothing for this long has lost them.
constexpr auto quiet_limit = std::chrono::seconds(10);
constexpr uint8_t escape_make = 0x01;
// The messages taken at one wait at most, so that the window is looked after between them.
constexpr int most_taken_at_once = 1024;
// A real-time wait passes in slices this long, the room looked after between them.
constexpr int64_t real_time_slice_ns = 100'000'000;

}  // namespace

WatcherHost::WatcherHost(std::unique_ptr<host::Host> inner, pc::Settings& settings, const host::Program& program,
                             const LockstepOptions& own)
    : MatchHost(std::move(inner)), settings_(settings), file_names_(program.files.begin(), program.files.end()), own_(own) {}

WatcherHost::~WatcherHost() = default;

bool WatcherHost::start(const host::Options& options, std::string& error) {
    program_ = options.program;
    RoomLink link;
    if (!parse_room_link(own_.address, link, error)) return false;
    if (own_.delay) return error = "--delay is the first player's to choose, not a spectator's", false;
    if (own_.anyone)
        return error = "--anyone takes the relay's address, a link that names no room, not \"" + own_.address + "\"", false;
    auto told = watcher_.watching;
    const std::string program = program_;
    if (!room_.open(link, Clock::now() + answer_limit,
                    [told](unsigned n) {
                        if (told) told(n);
                    },
                    error))
        return false;
    std::fprintf(stderr, "%s: watching the room; this machine plays the match from its first copy, then live\n",
                 program_.c_str());
    // The first player's greeting, setup and files, as a joiner takes them; the second's greeting.
    Welcome welcome(file_names_);
    bool greeted[2] = {false, false};
    for (Welcome::State state = Welcome::State::more; state != Welcome::State::done;) {
        int seat = 0;
        Message m;
        switch (room_.next(seat, m, slice_ms, error)) {
        case Connection::Got::failed: return error = "cannot watch the room: " + error, false;
        case Connection::Got::nothing:
            // The room may wait for its second player yet; a window meanwhile lets itself be closed.
            if (Clock::now() - room_.last_heard() > std::chrono::minutes(10))
                return error = "cannot watch the room: its match did not begin", false;
            continue;
        case Connection::Got::message: break;
        }
        if (const auto* hello = std::get_if<Hello>(&m)) {
            if (greeted[seat]) return error = "a player's machine greeted twice", false;
            greeted[seat] = true;
            // The players' machines run what this one runs, or it cannot follow them.
            if (!agree(hello_of(seat == 0 ? Role::join : Role::listen, program_), *hello, error)) return false;
            continue;
        }
        if (const auto* r = std::get_if<Round>(&m)) {
            early_.push_back({seat, *r});
            continue;
        }
        if (seat == 1 || !greeted[0]) {
            if (std::holds_alternative<Ping>(m)) continue;
            return error = "a player's machine sent its setup out of order", false;
        }
        state = welcome.take(m, error);
        if (state == Welcome::State::failed) return false;
    }
    if (!folder_.make(welcome.files(), error)) return false;
    settings_.drive = pc::Drive{folder_.path(), {}};
    settings_.speed = welcome.setup().speed;
    rounds_ = Rounds::spectator(welcome.setup().delay);
    for (const auto& [seat, r] : early_)
        if (!rounds_.take_seat(seat, r, error)) return false;
    early_.clear();
    host::Options inner_options = options;
    inner_options.speed = settings_.speed;
    // Its controllers press nothing: the players' keys are all the machine takes.
    inner_options.pad_keys = {};
    if (!inner_->start(inner_options, error)) return false;
    inner_->playing_as(0);
    return true;
}

// ---- the keys of the wrapped host, which reach no machine

void WatcherHost::look_after(const pc::BusPoint& at) {
    struct Nowhere final : pc::KeySink {
        bool& stop;
        bool prefix = false;
        explicit Nowhere(bool& s) : stop(s) {}
        void key_byte(uint8_t b) override {
            if (b == escape_make && !prefix) stop = true;
            prefix = b == 0xE0;
        }
    } nowhere(stop_);
    try {
        inner_->pump(at, nowhere);
    } catch (const pc::RunEnd&) {
        ended_early_ = true;
        throw;
    }
    if (stop_) {
        ended_early_ = true;
        inner_->cut_short();
        throw pc::RunEnd{0, ""};
    }
}

void WatcherHost::breathe(const pc::BusPoint& at) {
    const auto now = Clock::now();
    if (now - last_breath_ < breath_interval) return;
    last_breath_ = now;
    if (inner_->real_time()) inner_->wait(pc::WaitKind::delay, at, at.time_ns + 1);
    look_after(at);
}

// ---- rounds

void WatcherHost::pump(const pc::BusPoint& at, pc::KeySink& keys) {
    look_after(at);
    const bool waiting = open_wait_;
    open_wait_ = false;
    if (at.copies == round_copies_ && !waiting) return;
    round_copies_ = at.copies;
    rounds_.watch(Check{0, at.step, at.copies, have_screen_ ? screen_hash(screen_) : 0});
    wait_for_rounds(at);
    std::vector<uint8_t> delivered;
    std::string error;
    switch (rounds_.deliver(waiting, delivered, error)) {
    case Rounds::Outcome::disagree: fail("this machine no longer plays the players' match: " + error);
    case Rounds::Outcome::stuck:
        ended_early_ = true;
        throw pc::RunEnd{0, "the program waits for a key, and neither machine has one to give"};
    case Rounds::Outcome::play: break;
    }
    for (const uint8_t b : delivered) keys.key_byte(b);
}

bool WatcherHost::take(int seat, const Message& m, std::string& error) {
    if (const auto* r = std::get_if<Round>(&m)) return rounds_.take_seat(seat, *r, error);
    if (const auto* stop = std::get_if<Stop>(&m)) fail("the players' machines no longer agree: " + rounds_.stopped(*stop));
    if (std::holds_alternative<Bye>(m) || std::holds_alternative<Ping>(m)) return true;
    return error = "a player's machine sent a greeting in the middle of the run", false;
}

void WatcherHost::wait_for_rounds(const pc::BusPoint& at) {
    while (!rounds_.ready()) {
        int seat = 0;
        Message m;
        std::string error;
        // Live only once the relay has had a moment and sent nothing more: a read that finds
        // nothing at once may come only between two of its writes.
        switch (room_.next(seat, m, slice_ms, error)) {
        case Connection::Got::message:
            if (!take(seat, m, error)) fail(error);
            breathe(at);
            continue;
        case Connection::Got::failed: fail(error);
        case Connection::Got::nothing: break;
        }
        if (!live_) {
            // All the relay kept is played: from here on the players' pace is this machine's.
            live_ = true;
            std::fprintf(stderr, "%s: watching live from copy %llu\n", program_.c_str(),
                         static_cast<unsigned long long>(at.copies));
            std::fflush(stderr);
            if (watcher_.live) watcher_.live(at.copies);
        }
        if (Clock::now() - room_.last_heard() > quiet_limit) fail("the players stopped answering");
        look_after(at);
    }
    breathe(at);
}

// What the relay has sent already is taken before real time passes, so that a spectator that
// fell behind the players sees it in the rounds it holds and plays on at full speed, and a ping
// of the relay's waiting behind those rounds is answered in time.
void WatcherHost::take_ready() {
    for (int n = 0; n < most_taken_at_once; ++n) {
        int seat = 0;
        Message m;
        std::string error;
        switch (room_.next(seat, m, 0, error)) {
        case Connection::Got::message:
            if (!take(seat, m, error)) fail(error);
            continue;
        // The room's end comes after the rounds before it, which are played first: the rounds
        // meet it again when they need more.
        case Connection::Got::failed:
        case Connection::Got::nothing: return;
        }
    }
}

// Machine time takes every wait whole, as on the players' machines; real time passes only once
// live, and only while the players' rounds do not pile up, so that catching up is at full speed.
int64_t WatcherHost::wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) {
    if (kind == pc::WaitKind::input) {
        open_wait_ = true;
        return at.time_ns;
    }
    if (!inner_->real_time() || !live_) return until_ns;
    // In slices, with what the relay sent taken between them: a long wait of the game's would
    // otherwise leave the relay's pings unanswered and the players' rounds piling up.
    pc::BusPoint from = at;
    while (from.time_ns < until_ns) {
        take_ready();
        if (rounds_.rounds_held() > rounds_.delay() + 2) break;
        const int64_t end = kind == pc::WaitKind::pace ? until_ns : std::min(until_ns, from.time_ns + real_time_slice_ns);
        try {
            from.time_ns = std::max(from.time_ns, inner_->wait(kind, from, end));
        } catch (const pc::RunEnd&) {
            ended_early_ = true;
            throw;
        }
    }
    return until_ns;
}

// ---- the screen, and the end

void WatcherHost::finished(const pc::ScreenView& screen) {
    room_.close();
    finish_inner(screen);
}

}  // namespace net
