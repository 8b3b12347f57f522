#include "host/run_control.h"

#include <algorithm>

#include "host/render.h"
#include "host/run_end.h"
#include "host/set_one_keys.h"

namespace host {

namespace {

// Hands the host's bytes on to the machine and writes each into the recordings (--record's
// file, a replay's keys), those there are.
struct RecordingSink final : pc::KeySink {
    pc::KeySink& machine;
    Recorder* file;
    Recorder* replay;
    const pc::BusPoint& at;
    RecordingSink(pc::KeySink& m, Recorder* f, Recorder* r, const pc::BusPoint& a) : machine(m), file(f), replay(r), at(a) {}
    void key_byte(uint8_t b) override {
        machine.key_byte(b);
        if (file) file->byte(at, b);
        if (replay) replay->byte(at, b);
    }
};

// --any-key-ends: bytes go on until the first make of a key, which stays here; an extended key's
// prefix waits for the byte after it. Shift, Ctrl, Alt and the locks alone are no key pressed,
// as the BIOS's "press any key" has it: Alt+Enter and the like do not end the run.
struct FirstKeySink final : pc::KeySink {
    pc::KeySink& next;
    bool pressed = false;
    bool prefix = false;
    explicit FirstKeySink(pc::KeySink& n) : next(n) {}
    void key_byte(uint8_t b) override {
        if (pressed) return;
        if (b == 0xE0) {
            prefix = true;
            return;
        }
        if (b < 0x80 && !is_shift_or_lock(b)) {
            pressed = true;
            return;
        }
        if (prefix) next.key_byte(0xE0);
        prefix = false;
        next.key_byte(b);
    }
    // A prefix the host's bytes ended on goes on alone.
    void finish() {
        if (prefix && !pressed) next.key_byte(0xE0);
        prefix = false;
    }
    static bool is_shift_or_lock(uint8_t make) {
        for (const char* name : {"LShift", "RShift", "LCtrl", "LAlt", "CapsLock", "NumLock", "ScrollLock"})
            if (key_spelt(name).make == make) return true;
        return false;
    }
};

}  // namespace

RunControl::RunControl(host::Host& inner, const Options& options, EndFiles end_files)
    : inner_(inner), options_(options), end_files_(end_files) {}

bool RunControl::start(std::string& error) {
    if (options_.until && options_.until->kind == Stamp::ms && inner_.real_time())
        until_real_ = std::chrono::steady_clock::now() + std::chrono::nanoseconds(stamp_ns(options_.until->value));
    if (options_.record.empty()) return true;
    if (!recorder_.open(options_.record, &error)) return false;
    recording_ = true;
    return true;
}

void RunControl::keep_replay(Replay head) {
    replay_head_ = std::move(head);
    replay_keys_.open_in_memory();
    keeping_replay_ = true;
    replay_.clear();
}

void RunControl::end_if_due(const pc::BusPoint& at) {
    const bool due = (options_.until && stamp_reached(*options_.until, at)) ||
                     (until_real_ && std::chrono::steady_clock::now() - inner_.time_paused() >= *until_real_);
    if (!due) return;
    inner_.cut_short();
    throw pc::RunEnd{0, ""};
}

void RunControl::cut(Replay::Cut where, const pc::BusPoint& at) {
    if (replay_head_.cut == Replay::Cut::none) {
        replay_head_.cut = where;
        replay_head_.cut_step = at.step;
    }
    throw;
}

void RunControl::pump(const pc::BusPoint& at, pc::KeySink& keys) {
    try {
        pump_inner(at, keys);
    } catch (const pc::RunEnd&) {
        cut(Replay::Cut::pump, at);
    }
}

void RunControl::pump_inner(const pc::BusPoint& at, pc::KeySink& keys) {
    end_if_due(at);
    // Every bus point, so that a recorder knows whether time moved on since the last.
    if (recording_) recorder_.bus_point(at);
    if (keeping_replay_) replay_keys_.bus_point(at);
    RecordingSink recording(keys, recording_ ? &recorder_ : nullptr, keeping_replay_ ? &replay_keys_ : nullptr, at);
    pc::KeySink& machine = recording_ || keeping_replay_ ? static_cast<pc::KeySink&>(recording) : keys;
    if (!options_.any_key_ends) return inner_.pump(at, machine);
    FirstKeySink first(machine);
    inner_.pump(at, first);
    first.finish();
    if (!first.pressed) return;
    inner_.cut_short();
    throw pc::RunEnd{0, ""};
}

// A stamp in milliseconds bounds every wait, the open ones too: machine time goes no further,
// and the next bus point ends the run there.
int64_t RunControl::wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) {
    if (options_.until && options_.until->kind == Stamp::ms)
        until_ns = std::max(at.time_ns, std::min(until_ns, stamp_ns(options_.until->value)));
    try {
        return inner_.wait(kind, at, until_ns);
    } catch (const pc::RunEnd&) {
        cut(Replay::Cut::wait, at);
    }
}

void RunControl::copied(const pc::ScreenView& screen, const pc::BusPoint& at) { inner_.copied(screen, at); }

// A text screen changes without copies: a host that shows the screen learns of it only here.
void RunControl::screen_changed(const pc::ScreenView& screen) { inner_.screen_changed(screen); }

void RunControl::finished(const pc::ScreenView& screen) {
    std::string unwritten;
    if (recording_) {
        std::string error;
        if (!recorder_.close(&error)) unwritten = write_failure(options_.record, error);
        recording_ = false;
    }
    if (keeping_replay_) {
        replay_keys_.close();
        keeping_replay_ = false;
        replay_head_.keys = replay_keys_.text();
        replay_ = replay_keys_.whole() ? replay_text(replay_head_) : "";
        std::string error;
        if (!options_.save_replay.empty()) {
            const std::string failed = replay_.empty() ? "its keys outgrew what a replay may hold"
                                       : !save_replay(options_.save_replay, replay_, error) ? error : "";
            if (!failed.empty()) unwritten += (unwritten.empty() ? "" : "\n") + write_failure(options_.save_replay, failed);
        }
    }
    if (end_files_) output_errors_ = end_files_(options_, screen);
    // The recording's trouble is said with the end files', and fails the run as theirs do.
    if (!unwritten.empty()) output_errors_ = output_errors_.empty() ? unwritten : unwritten + "\n" + output_errors_;
    final_text_ = screen.mode == 3 ? text_screen_lines(screen) : "";
    inner_.finished(screen);
}

void RunControl::diagnostic(const std::string& line) { inner_.diagnostic(line); }

}  // namespace host
