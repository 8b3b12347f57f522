// What a machine in lockstep does with whatever the other machine sends: the bytes, cut into
// reads of the lengths the first bytes say, go through the decoder, then as a joiner takes them:
// a greeting, the welcome (setup and files), then rounds, which are delivered whenever they are
// due. Nothing may crash, and what is kept stays within the protocol's bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "net/handshake.h"
#include "net/protocol.h"
#include "net/rounds.h"

namespace {

void check(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const unsigned delay = in.byte() % 9;
    // The seeds greet as this build of "fuzz" would, whatever the build's own version.
    const net::Hello mine{net::protocol_version, net::Role::join, "zorvane", "fuzz"};
    net::Decoder decoder;
    net::Welcome welcome({"zorvane.kbd", "title.raw", "cube.raw"});  // the game's files, as the seeds send them
    net::Rounds rounds(delay, 1);
    rounds.opening();
    enum { greeting, welcoming, playing } stage = greeting;
    bool begun = false;  // this machine is in a round and waits for the other's keys for it
    while (!in.empty()) {
        const std::size_t read = 1 + in.byte() % 64;
        const std::size_t n = read < in.left() ? read : in.left();
        decoder.feed(in.rest(), n);
        in.at += n;
        check(decoder.buffered() <= net::most_frame + 64);
        net::Message m;
        std::string error;
        for (net::Decoder::Result r; (r = decoder.next(m, error)) != net::Decoder::Result::none;) {
            if (r == net::Decoder::Result::bad) {
                check(!error.empty());
                return 0;
            }
            if (stage == greeting) {
                const auto* hello = std::get_if<net::Hello>(&m);
                if (!hello || !net::agree(mine, *hello, error)) return 0;
                stage = welcoming;
            } else if (stage == welcoming) {
                const auto state = welcome.take(m, error);
                if (state == net::Welcome::State::failed) return 0;
                for (const auto& f : welcome.files()) check(f.bytes.size() <= net::most_file_size);
                if (state == net::Welcome::State::done) stage = playing;
            } else if (const auto* stop = std::get_if<net::Stop>(&m)) {
                check(!rounds.stopped(*stop).empty());
                return 0;
            } else if (const auto* round = std::get_if<net::Round>(&m)) {
                if (!rounds.take(*round, error)) return 0;
                // This machine goes on as far as the other's rounds let it.
                for (;;) {
                    if (!begun) {
                        std::vector<uint8_t> keys(1, 0x1E);
                        const uint64_t next = rounds.round() + 1;
                        rounds.begin(net::Check{0, next, next, 0}, keys, false);
                        begun = true;
                    }
                    if (!rounds.ready()) break;
                    begun = false;
                    std::vector<uint8_t> delivered;
                    if (rounds.deliver(false, delivered, error) == net::Rounds::Outcome::disagree) return 0;
                    check(delivered.size() <= 2 * net::most_round_keys);
                }
            }
        }
    }
    return 0;
}
