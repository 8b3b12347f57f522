// --room: the two machines meet in a relay's room instead of at one's port. Which side a machine
// plays comes from the link: one that names no room makes it and waits there as --host does,
// one that names a room joins it. With --anyone the relay pairs two strangers and says which is
// which: the one who waited plays as the one who made a room. The handshake that follows is the
// same as over TCP.
#include <cstdio>

#include "net/handshake.h"
#include "net/meeting.h"
#include "net/room.h"

namespace net {

namespace {

constexpr auto answer_limit = std::chrono::seconds(4);

}  // namespace

bool Meeting::meet_in_room(const host::Options& options, const RoomWatcher& watcher, std::string& error) {
    RoomLink link;
    if (!parse_room_link(own_.address, link, error)) return false;
    if (own_.anyone && !link.room.empty())
        return error = "--anyone takes the relay's address, a link that names no room, not \"" + own_.address + "\"", false;
    link.anyone = own_.anyone;
    const bool making = link.room.empty();
    if (own_.delay && !making)
        return error = "--delay is the first player's to choose: it needs a link that names no room", false;
    // A stranger's game may fall to this machine to send the files: they are read before the wait
    // as the maker of a room reads them.
    if (making && !read_shared_files(settings_.drive, file_names_, files_, error)) return false;

    RoomWait wait;
    wait.made = [&](const std::string& shared) {
        const std::string watching = watch_link(link, shared.substr(shared.rfind('=') + 1));
        std::fprintf(stderr, "%s: waiting for the other player; the link to share: %s (to watch: %s)\n",
                     program_.c_str(), shared.c_str(), watching.c_str());
        if (watcher.made) watcher.made(shared);
        // In a window the wait is shown, with the link, until the other player comes.
        if (!inner_.real_time()) return;
        host::Options inner_options = options;
        inner_options.speed = settings_.speed;
        inner_started_ = inner_.start(inner_options, error);
        inner_.offer_copy(shared);
        waiting_ = &notice_.of({program_ + " waits for the other player in a room of the relay.", "",
                                "The link to share:", shared, "", "To watch the match:", watching, "",
                                inner_.how_a_wait_ends()});
    };
    wait.waiting_for_anyone = [&] {
        std::fprintf(stderr, "%s: waiting for anyone to play through the relay\n", program_.c_str());
        if (watcher.waiting_for_anyone) watcher.waiting_for_anyone();
        if (!inner_.real_time()) return;
        host::Options inner_options = options;
        inner_options.speed = settings_.speed;
        inner_started_ = inner_.start(inner_options, error);
        waiting_ = &notice_.of({program_ + " waits for anyone to play through the relay.", "",
                                "The first other player to ask plays you.", "", inner_.how_a_wait_ends()});
    };
    wait.waiting = [&](std::string& why) {
        if (!inner_started_) return why.empty();
        const auto shown = inner_.show_notice(*waiting_, own_.anyone ? "waiting for anyone" : "waiting for the other player",
                                              std::chrono::milliseconds(0));
        if (shown == host::Host::NoticeEnd::closed) return why.clear(), false;  // the player's choice
        return true;
    };
    // Told for as long as the room lasts: the connection keeps the hook.
    wait.watching = [program = program_, told = watcher.watching](unsigned n) {
        std::fprintf(stderr, "%s: %u watching\n", program.c_str(), n);
        std::fflush(stderr);
        if (told) told(n);
    };
    int player = 0;
    if (!enter_room(link, wait, peer_, player, error)) return false;
    if (!error.empty()) return false;  // the window could not open
    if (watcher.paired) watcher.paired(player);
    // The link, not this machine's option, chose the seat: the host says which beside the picture
    // too (a window's title), not only the terminal's line.
    inner_.playing_as(player);
    listening_ = player == 1;
    if (listening_) return greet_room_joiner("the other player (through " + peer_.peer_name() + ")", watcher, error);
    const auto began = Clock::now();
    return greet_host(own_.anyone ? "a stranger's room" : "the room", began, began + answer_limit, error);
}

// In a room the relay has already paired the two: the one connection is the joiner's, and the
// handshake has the same time as over TCP.
bool Meeting::greet_room_joiner(const std::string& who, const RoomWatcher& watcher, std::string& error) {
    const auto began = Clock::now();
    const auto deadline = began + handshake_limit;
    const std::string late =
        "the other player did not greet this machine within " + std::to_string(handshake_limit.count()) + " s";
    const Hello mine = hello_of(Role::listen, program_);
    Message m;
    if (!peer_.send(mine, error) || !next_message(m, error, deadline, late)) return false;
    if (watcher.round_trip) watcher.round_trip(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    const auto* theirs = std::get_if<Hello>(&m);
    if (!theirs) return error = "the machine that joined did not greet this one", false;
    if (!agree(mine, *theirs, error)) return false;
    if (!send_welcome(began, error)) return false;
    std::fprintf(stderr, "%s: %s joined; this machine plays player 1\n", program_.c_str(), who.c_str());
    return true;
}

}  // namespace net
