// --record: writes the keys of a run in the key script format, so that --input replays it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "pc/host_link.h"

namespace host {

// Each byte is stamped with what tells its bus point from every one before it, so that the
// replay delivers it at the same bus point in any host: the copy count (#N) at the bus point of
// a whole-screen copy, else the machine time in milliseconds where time has moved on since the
// bus point before, else the step (@N).
class Recorder {
public:
    // Opens the file; false with a message when it cannot.
    bool open(const std::string& path, std::string* error);
    // Records into memory instead, for a replay made of the keys at the end (text()).
    void open_in_memory();
    // What was recorded in memory, whole once closed.
    const std::string& text() const { return memory_; }
    // Whether memory took every line (a recording stops at what a key script may hold).
    bool whole() const { return !memory_full_; }
    // Every bus point of the run, whether bytes are handed in there or not, before its bytes.
    void bus_point(const pc::BusPoint& at);
    // A byte handed to the machine at this bus point.
    void byte(const pc::BusPoint& at, uint8_t value);
    // Writes out what is left; false with the reason when any of the recording could not be
    // written (a full disk takes the lines without a word until the buffer goes out).
    bool close(std::string* error = nullptr);
    ~Recorder();

private:
    std::FILE* file_ = nullptr;
    bool in_memory_ = false;
    std::string memory_;
    bool memory_full_ = false;
    int write_errno_ = 0;  // the first failed write's, 0 while all went out
    bool have_point_ = false;
    pc::BusPoint point_{};  // the latest bus point
    std::string stamp_;     // and its stamp
    // A pending extended prefix, to write "down Up" instead of two raw bytes.
    bool prefix_pending_ = false;
    pc::BusPoint prefix_at_{};
    std::string prefix_stamp_;
    void write_line(const std::string& stamp, const std::string& what);
};

}  // namespace host
