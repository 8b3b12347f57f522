#include "net/meeting.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "host/quoted.h"
#include "net/handshake.h"

namespace net {

namespace {

using std::chrono::milliseconds;

constexpr auto join_limit = std::chrono::seconds(4);
// A connection to a waiting machine greets it within this, or is dropped: a port probe, a web
// browser or a machine that trickles its bytes never keeps the seat from the real joiner. So
// many may greet at once; a further one takes the place of the one that has waited longest.
constexpr auto greet_limit = std::chrono::seconds(3);
constexpr std::size_t most_greeting = 8;
constexpr int slice_ms = 10;

// What the connection said of the other machine, said of a connection that is not one yet.
std::string as_its(const std::string& line) {
    const std::string other = "the other machine ";
    return line.rfind(other, 0) == 0 ? line.substr(other.size()) : line;
}

}  // namespace

Meeting::Meeting(host::Host& inner, NoticeScreen& notice, pc::Settings& settings, const host::Program& program,
                 const LockstepOptions& own)
    : inner_(inner), notice_(notice), settings_(settings), own_(own),
      file_names_(program.files.begin(), program.files.end()) {}

bool Meeting::meet(const host::Options& options, const RoomWatcher& watcher, std::string& error) {
    program_ = options.program;
    listening_ = own_.role == LockstepOptions::Role::listen;
    delay_ = own_.delay.value_or(default_delay);
    if (own_.role == LockstepOptions::Role::room) return meet_in_room(options, watcher, error);
    // The waiting machine's window opens at once, to say that it waits and how to join it;
    // the joining one's once it knows the waiting one's pace.
    if (listening_) {
        if (!inner_.start(options, error)) return false;
        inner_started_ = true;
    }
    return listening_ ? listen(error) : join(error);
}

bool Meeting::next_message(Message& m, std::string& error, Clock::time_point deadline, const std::string& late) {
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

bool Meeting::send_welcome(Clock::time_point began, std::string& error) {
    const auto deadline = began + handshake_limit;
    const Setup setup{settings_.speed, static_cast<uint8_t>(std::min(own_.delay.value_or(default_delay), most_delay))};
    return welcome(setup, files_, [&](const Message& w) {
        const auto patience = std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
        return peer_.send(w, error, patience);
    });
}

bool Meeting::listen(std::string& error) {
    uint16_t port = 0;
    if (!parse_port(own_.address, port, error) || !read_shared_files(settings_.drive, file_names_, files_, error) ||
        !listener_.open(port, error))
        return false;
    std::fprintf(stderr, "%s: waiting for the other machine on port %u (there: %s --join THIS-MACHINE:%u)\n",
                 program_.c_str(), listener_.port(), program_.c_str(), listener_.port());
    const std::string port_text = std::to_string(listener_.port());
    waiting_ = &notice_.of({program_ + " waits for the other machine on port " + port_text + ".", "",
                            "There, start:  " + program_ + " --join THIS-MACHINE:" + port_text,
                            "(THIS-MACHINE: this machine's name or address)", "", inner_.how_a_wait_ends()});
    for (;;) {
        Clock::time_point began;
        if (!greeted_joiner(began, error)) return false;
        // Greeted, the seat is this machine's to give: the files go out within what is left of
        // the handshake's time, or the joiner is dropped too and the wait goes on.
        std::string why;
        if (send_welcome(began, why)) break;
        drop(peer_, "took too long over this machine's files");
    }
    std::fprintf(stderr, "%s: %s joined; this machine plays player 1\n", program_.c_str(), peer_.peer_name().c_str());
    return true;
}

// Connections are taken as they come and each is greeted at once; the first to greet back
// becomes the peer, and every other is dropped. A greeting that differs (another program, another
// version) ends the wait, as it ends the joiner's: both say why. Anything else that connects is
// dropped with a line and the wait goes on.
bool Meeting::greeted_joiner(Clock::time_point& began, std::string& error) {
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
        const auto shown = inner_.show_notice(*waiting_, "waiting for the other machine", milliseconds(greeting.empty() ? 0 : slice_ms));
        if (shown == host::Host::NoticeEnd::closed) return error.clear(), false;  // the player's choice
        if (!greeting.empty() && !inner_.real_time()) std::this_thread::sleep_for(milliseconds(slice_ms));
    }
}

// One line for a connection that is not the joiner, and the wait goes on.
void Meeting::drop(Connection& c, const std::string& why) {
    std::fprintf(stderr, "%s: dropped a connection from %s: it %s; still waiting on port %u\n", program_.c_str(),
                 c.peer_name().c_str(), why.c_str(), listener_.port());
    c.close();
}

bool Meeting::join(std::string& error) {
    Address to;
    if (!parse_address(own_.address, to, error)) return false;
    const auto began = Clock::now();
    const auto deadline = began + join_limit;
    if (!connect_to(to, deadline, peer_, error)) return false;
    return greet_host(host::escaped(to.host) + ":" + std::to_string(to.port), began, deadline, error);
}

bool Meeting::greet_host(const std::string& where, Clock::time_point began, Clock::time_point deadline, std::string& error) {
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
    files_ = welcome.files();
    if (!folder_.make(files_, error)) return false;
    settings_.drive = pc::Drive{folder_.path(), {}};
    settings_.speed = welcome.setup().speed;
    delay_ = welcome.setup().delay;
    std::fprintf(stderr, "%s: joined %s; this machine plays player 2\n", program_.c_str(), where.c_str());
    return true;
}

void Meeting::turn_away_late_joiners() {
    for (Connection other = listener_.accept(0); other.open(); other = listener_.accept(0)) {
        std::string ignored;
        other.send(Refusal{Refusal::busy}, ignored, milliseconds(0));
    }
}

}  // namespace net
