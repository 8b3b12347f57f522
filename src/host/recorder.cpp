/*
 * Turns the bytes handed to a machine, and the bus points they arrive at, into "<stamp> <down|up>
 * <key>" lines, sent to a file or to a string in memory. A new bus point fixes a stamp by
 * comparison with the point before it, and the bytes handed in there share that stamp. A 0xE0 byte
 * is held back until the next byte or the close decides how it is written, so a recording may lack
 * its last line until it is closed.
 */
#include "host/recorder.h"

#include <cerrno>
#include <cstring>

#include "host/keyscript.h"
#include "host/quoted.h"
#include "host/set_one_keys.h"

namespace host {

namespace {

bool same_point(const pc::BusPoint& a, const pc::BusPoint& b) {
    return a.kind == b.kind && a.copies == b.copies && a.time_ns == b.time_ns && a.step == b.step;
}

// Milliseconds with just as many decimals as give back the exact nanosecond on replay.
std::string ms_text(int64_t ns) {
    if (ns < 0) ns = 0;
    std::string text = std::to_string(ns / 1'000'000);
    int64_t fraction = ns % 1'000'000;
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        // The zeros in front hold the decimal places: 1'000'042 ns gives "1.000042", not "1.42".
        // The loop below stops at a digit, since the fraction is not zero here.
        digits.insert(0, 6 - digits.size(), '0');
        while (digits.back() == '0') digits.pop_back();
        text += "." + digits;
    }
    return text;
}

// `before` is the bus point before `at`, if any: a run starts at no copies, before any time.
std::string stamp_of(const pc::BusPoint& at, const pc::BusPoint* before) {
    if (at.copies > (before ? before->copies : 0)) return "#" + std::to_string(at.copies);
    if (!before || at.time_ns > before->time_ns) return ms_text(at.time_ns);
    return "@" + std::to_string(at.step);
}

std::string hex_byte(uint8_t b) {
    static const char digits[] = "0123456789abcdef";
    return std::string("0x") + digits[b >> 4] + digits[b & 0xF];
}

std::string raw_line(uint8_t b) {
    // 0xE0 and 0xE1 have the top bit set but are prefixes, not releases, so they keep all their
    // bits. Other bytes lose that bit to the word "up": 0x9D becomes "up 0x1d".
    if (b < 0x80 || b == 0xE0 || b == 0xE1) return "down " + hex_byte(b);
    return "up " + hex_byte(static_cast<uint8_t>(b & 0x7F));
}

std::string key_line(uint8_t b, const std::string& name) { return (b & 0x80 ? "up " : "down ") + name; }

}  // namespace

const char* const opening_comment = "# Keys of a recorded run; replay with --input. One \"<stamp> <down|up> <key>\" a line.\n";

bool Recorder::open(const std::string& path, std::string* error) {
    close();
    in_memory_ = false;
    have_point_ = false;
    file_ = std::fopen(path.c_str(), "w");
    write_errno_ = 0;
    if (!file_) {
        if (error) *error = "cannot write key recording " + quote(path) + ": " + std::strerror(errno);
        return false;
    }
    if (std::fputs(opening_comment, file_) == EOF) write_errno_ = errno;
    return true;
}

void Recorder::open_in_memory() {
    close();
    have_point_ = false;
    in_memory_ = true;
    memory_full_ = false;
    memory_ = opening_comment;
}

void Recorder::bus_point(const pc::BusPoint& at) {
    // Compared with itself, a point shows no new copy and no later time, and its stamp would turn
    // into "@step". Returning here keeps the first stamp for the bytes still to come.
    if (have_point_ && same_point(at, point_)) return;
    stamp_ = stamp_of(at, have_point_ ? &point_ : nullptr);
    point_ = at;
    have_point_ = true;
}

void Recorder::byte(const pc::BusPoint& at, uint8_t value) {
    bus_point(at);
    if (prefix_pending_) {
        prefix_pending_ = false;
        if (same_point(at, prefix_at_)) {
            const std::string name = key_name(static_cast<uint8_t>(value & 0x7F), true);
            if (!name.empty()) {
                write_line(prefix_stamp_, key_line(value, name));
                return;
            }
        }
        // The two bytes came at different points or make no named key, so the prefix goes out
        // alone under its own stamp, and the new byte is then judged by itself below.
        write_line(prefix_stamp_, raw_line(0xE0));
    }
    // The byte after a prefix decides whether the two make one named key.
    if (value == 0xE0) {
        prefix_pending_ = true;
        prefix_at_ = at;
        // The stamp is kept because stamp_ may have moved to a later bus point by the time the
        // prefix is written.
        prefix_stamp_ = stamp_;
        return;
    }
    const std::string name = value == 0xE1 ? "" : key_name(static_cast<uint8_t>(value & 0x7F), false);
    write_line(stamp_, name.empty() ? raw_line(value) : key_line(value, name));
}

void Recorder::write_line(const std::string& stamp, const std::string& what) {
    const std::string line = stamp + " " + what + "\n";
    if (in_memory_) {
        // Bounded as a script is, so that what it replays from is always read back.
        if (memory_.size() + line.size() <= most_key_script_bytes) {
            memory_ += line;
        } else {
            memory_full_ = true;
        }
        return;
    }
    if (!file_) return;
    // Only the first failure is kept; close reports it.
    if (std::fputs(line.c_str(), file_) == EOF && write_errno_ == 0) write_errno_ = errno ? errno : EIO;
}

bool Recorder::close(std::string* error) {
    if (prefix_pending_) {
        // No byte followed the prefix. It must be written before in_memory_ is cleared and the
        // file closed, or write_line would have nowhere to put it.
        write_line(prefix_stamp_, raw_line(0xE0));
        prefix_pending_ = false;
    }
    in_memory_ = false;
    if (!file_) return true;
    errno = 0;
    if (std::fclose(file_) != 0 && write_errno_ == 0) write_errno_ = errno ? errno : EIO;
    file_ = nullptr;
    if (write_errno_ == 0) return true;
    if (error) *error = std::strerror(write_errno_);
    write_errno_ = 0;
    return false;
}

Recorder::~Recorder() { close(); }

}  // namespace host
