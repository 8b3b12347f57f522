// open_relay for the programs that play on one machine: their main refuses --room before any
// lockstep is made, so they carry no WebSocket and no TLS.
#include "net/relay_pipe.h"

namespace net {

bool open_relay(const RoomLink&, Pipe::Clock::time_point, std::unique_ptr<RelayPipe>&, std::string& error) {
    return error = "this program plays on one machine: it meets nobody in a room", false;
}

}  // namespace net
