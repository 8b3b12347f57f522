// The machine as a host sees it. This is the whole boundary between the machine and the
// outside world:
//
//   host -> machine:  pc::run(host, settings, entry)   builds a fresh machine (its pace, its drive)
//                                                      and runs a program
//                     KeySink::key_byte(b)             a set-1 byte from the keyboard
//                     throwing pc::RunEnd              ends the run at once (window closed, script done)
//                     pc::path_for_reading(drive, name) where the machine reads a file of its drive
//   machine -> host:  Host::pump(at, keys)             at every bus point: hand in what has arrived
//                     Host::wait(kind, at, until)      the program waits: idle until `until` or input
//                     Host::copied(screen, at)         after every whole-screen copy
//                     Host::screen_changed(screen)     at a bus point, when the screen changed otherwise
//                     Host::finished(screen)           the program has ended
//                     Host::diagnostic(line)           a line on the program's standard error
//                     pc::screen()                     what there is to show (for tests and tools)
//                     pc::glyph8x8(c)                  the card's font, to show the text screen
//
// Machine time is kept in nanoseconds since power-on. The machine keeps it by the headless
// rules (delays add their length, paced copies wait for their slot, open waits jump to the
// next input) whatever the host; a window host waits in real time alongside.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pc {

struct RGB {
    uint8_t red, green, blue;  // 6-bit DAC values as written (0..63, unmasked)
    bool operator==(const RGB&) const = default;
};

// What a host shows. Pointers stay valid for the whole run.
struct ScreenView {
    uint8_t mode;                    // 0x13 or 3
    const uint8_t* video;            // 65,536 bytes at A000 (mode 13h shows the first 64,000)
    const RGB* dac;                  // 256 entries
    const uint16_t* text;            // 80x25 cells, character in the low byte, attribute in the high
    uint8_t cursor_row, cursor_column;
    uint64_t version;                // grows whenever anything shown may have changed
};

constexpr int text_columns = 80;
constexpr int text_rows = 25;

enum class BusKind { copy, wait, halt, console };

struct BusPoint {
    BusKind kind;
    uint64_t copies;   // whole-screen copies done so far
    int64_t time_ns;   // machine time
    // Bus points so far, this one included (the first of a run is step 1). Open waits and
    // wake-ups move neither time nor copies on, but every bus point moves the step on, so a
    // step names one bus point of a run, in any host.
    uint64_t step;
};

// Why a wait happens: a delay of the program, a copy waiting for its slot, or an open wait
// (halt, console input) that only input can end.
enum class WaitKind { delay, pace, input };

constexpr int64_t no_bound = INT64_MAX;  // the end of an open wait that nothing bounds

class KeySink {
public:
    virtual void key_byte(uint8_t byte) = 0;
protected:
    ~KeySink() = default;
};

class Host {
public:
    virtual ~Host() = default;
    virtual void pump(const BusPoint& at, KeySink& keys) = 0;
    // Returns the machine time reached, at most `until_ns`; the machine pumps and delivers, then
    // asks again if it still has to wait. An open wait (input) is handed `no_bound` and may
    // return any later time; run control may bound it, and then it returns at most that.
    virtual int64_t wait(WaitKind kind, const BusPoint& at, int64_t until_ns) = 0;
    virtual void copied(const ScreenView& screen, const BusPoint& at) = 0;
    // What there is to show changed since the host was last handed it (text written, a mode
    // set, a palette): handed at the next bus point. Hosts keep the last view they were handed.
    virtual void screen_changed(const ScreenView& screen);
    virtual void finished(const ScreenView& screen) = 0;
    // A line a program wrote to its standard error (without the line end).
    virtual void diagnostic(const std::string& line);
};

// Thrown by a host (from pump or wait) to end the run at once.
struct RunEnd {
    int status;
    std::string reason;  // said on stderr when not empty
};

// The machine's one drive, in place of the process's current directory. Reads search the
// writable folder, then the read-only ones in turn; writes touch the writable folder only. A
// run folder is both; an installed game writes to the player's own folder and reads the
// installed data after it. Relative folders start at the host's current directory; an empty
// one is that directory.
struct Drive {
    std::string writable = ".";
    std::vector<std::string> read_only;
};

struct Settings {
    // Whole-screen copies per second that video memory accepts. 0: no pace (nothing waits, and
    // machine time moves on by 1/70 s per copy).
    double speed = 70.0;
    Drive drive = {};  // by default the current directory alone
};

// Where `name` is read: in the first folder that holds a file of that name, the writable folder
// first, then the read-only ones in turn; in the writable folder when none does, so the failure
// is the writable folder's. Empty for a name that is not a plain file name (one with '/' or '\'
// in it, ".", ".." or ""). A host that needs a file the program reads (the keys a controller
// presses) finds it so, where the program finds it.
std::string path_for_reading(const Drive& drive, const char* name);

using Entry = int (*)();

// Powers on a fresh machine, runs the program on it and returns its exit status. When a host
// ended the run early, `ended` gets its reason (empty when none was given).
int run(Host& host, const Settings& settings, Entry entry, std::string* ended = nullptr);

// The screen of the running (or last) machine.
ScreenView screen();

// The character set the video card draws text with: 8x8 glyphs, one byte a row, bit 7 the
// leftmost pixel. Characters it has no glyph for are blank.
const uint8_t* glyph8x8(uint8_t character);

}  // namespace pc
