// --record: writes the keys of a run in the key script format, so that --input replays it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "pc/host_link.h"

namespace host {

class Recorder {
public:
    // Opens the file; false with a message when it cannot.
    bool open(const std::string& path, std::string* error);
    // A byte handed to the machine at this bus point. Bytes handed in at the bus point after a
    // whole-screen copy are stamped with that copy's count (#N); bytes handed in at any other
    // bus point with the machine time in milliseconds, so the replay delivers each byte at the
    // same bus point as the recorded run.
    void byte(const pc::BusPoint& at, uint8_t value);
    void close();
    ~Recorder();

private:
    std::FILE* file_ = nullptr;
    // pending extended prefix, to write "down Up" instead of two raw bytes
    int pending_prefix_ = -1;
    pc::BusPoint pending_at_{};
    void write_line(const pc::BusPoint& at, const std::string& what);
};

}  // namespace host
