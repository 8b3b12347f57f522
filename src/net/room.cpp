#include "net/room.h"

#include "host/quoted.h"
#include "net/relay_pipe.h"

namespace net {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// As for joining over TCP: a relay that does not answer within this is not there.
constexpr auto answer_limit = seconds(4);
constexpr int waiting_slice_ms = 100;

// The deadline covers the whole search, so words that don't match use up the same time. With no
// time left, text() is still asked once with 0, which finds a word that has already come in.
bool word(RelayPipe& pipe, const std::string& starts, std::string& rest, Pipe::Clock::time_point deadline,
          std::string& error) {
    std::string said;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Pipe::Clock::now()).count();
        switch (pipe.text(said, static_cast<int>(std::max<long long>(left, 0)), error)) {
        case Pipe::Read::failed: return false;
        case Pipe::Read::nothing: return error = "the relay does not answer", false;
        case Pipe::Read::bytes: break;
        }
        if (said.rfind(starts, 0) == 0) return rest = said.substr(starts.size()), true;
        // Words of a later relay are let pass; the room's own come in their order.
    }
}

}  // namespace

bool enter_room(const RoomLink& link, RoomWait& wait, Connection& peer, int& player, std::string& error) {
    std::unique_ptr<RelayPipe> pipe;
    if (!open_relay(link, Pipe::Clock::now() + answer_limit, pipe, error)) return false;
    pipe->on_watching = wait.watching;
    const bool making = link.room.empty() && !link.anyone;
    // A refusal is the relay's reason as it gave it.
    auto refused = [&](const std::string& what) {
        if (!pipe->reason().empty()) error = what + ": " + pipe->reason();
        return false;
    };
    // The other player may take a while to come.
    const auto wait_for_pairing = [&](std::string& paired) {
        for (;;) {
            std::string said;
            const Pipe::Read got = pipe->text(said, waiting_slice_ms, error);
            if (got == Pipe::Read::failed) return false;
            if (got == Pipe::Read::bytes && said.rfind("paired ", 0) == 0) return paired = said.substr(7), true;
            if (wait.waiting && !wait.waiting(error)) return false;
        }
    };
    std::string paired;
    if (link.anyone) {
        // A stranger may be waiting already, and pairs at once; else this one waits.
        const auto deadline = Pipe::Clock::now() + answer_limit;
        std::string said;
        // As in word(): words of a later relay are let pass.
        while (said != "waiting" && said.rfind("paired ", 0) != 0)
            if (!word(*pipe, "", said, deadline, error)) return refused("cannot wait for anyone");
        if (said == "waiting") {
            if (wait.waiting_for_anyone) wait.waiting_for_anyone();
            if (!wait_for_pairing(paired)) return false;
        } else {
            paired = said.substr(7);
        }
    } else if (making) {
        std::string name;
        if (!word(*pipe, "room ", name, Pipe::Clock::now() + answer_limit, error)) return refused("cannot make a room");
        if (name.empty() || name.size() > 64 || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string::npos)
            return error = "the relay named the room \"" + host::escaped(name) + "\", which no link can hold", false;
        if (wait.made) wait.made(share_link(link, name));
        if (!wait_for_pairing(paired)) return false;
    } else if (!word(*pipe, "paired ", paired, Pipe::Clock::now() + answer_limit, error)) {
        return refused("cannot join the room");
    }
    if (paired != "1" && paired != "2") return error = "the relay said \"paired " + host::escaped(paired) + "\"", false;
    player = paired == "1" ? 1 : 2;
    if (!link.anyone && making != (player == 1)) return error = "the relay gave this machine the other player's seat", false;
    peer = Connection(std::move(pipe));
    return true;
}

}  // namespace net
