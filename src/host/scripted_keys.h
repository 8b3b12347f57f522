// Keys from a key script in virtual machine time: each event is handed in at the first bus point
// that has reached its stamp, and a wait lasts only until the next event is due. The headless
// host runs on it, and so does the browser's scripted mode.
#pragma once

#include <string>
#include <vector>

#include "host/keyscript.h"
#include "pc/host_link.h"

namespace host {

class ScriptedKeys {
public:
    // `given`: whether a script was named at all, for the words of an open wait that never ends.
    void start(std::vector<KeyEvent> events, bool given);
    void pump(const pc::BusPoint& at, pc::KeySink& keys);
    // The machine time a wait reaches: the next event's stamp, or `until_ns`. An open wait with
    // no event left and nothing bounding it ends the run.
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns);
    // Whether an event is left that comes due while only the step moves on.
    bool keys_while_waiting(const pc::BusPoint& at) const;
    // Every event handed in.
    bool done() const { return next_ >= events_.size(); }

private:
    std::vector<KeyEvent> events_;
    bool given_ = false;
    std::size_t next_ = 0;
    bool release_next_ = false;  // an open wait reached a copy-stamped event: deliver it now
};

}  // namespace host
