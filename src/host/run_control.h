// Run control: what a run does whatever host it is on. It wraps the host and ends the run at
// --until, writes --record, and writes --screen-out and --text-out at the end, so that a host
// only pumps its input, waits and shows.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "host/host.h"
#include "host/recorder.h"
#include "host/replay_file.h"

namespace host {

class RunControl final : public pc::Host {
public:
    // What writes --screen-out and --text-out at the end (end_files.h); a host that has no files
    // of its own (the browser) passes none, and then takes no such options.
    using EndFiles = std::string (*)(const Options& options, const pc::ScreenView& screen);

    RunControl(host::Host& inner, const Options& options, EndFiles end_files);
    // Opens the recording; false with a one-line message.
    bool start(std::string& error);
    void pump(const pc::BusPoint& at, pc::KeySink& keys) override;
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override;
    void copied(const pc::ScreenView& screen, const pc::BusPoint& at) override;
    void screen_changed(const pc::ScreenView& screen) override;
    void finished(const pc::ScreenView& screen) override;
    void diagnostic(const std::string& line) override;
    // Keeps the run's keys for a replay with this head (its keys are the run's), made at the
    // end and written to --save-replay where it is given.
    void keep_replay(Replay head);
    // The run's replay once it ended; "" when none was kept, or its keys outgrew a key script.
    const std::string& replay() const { return replay_; }
    // Files that could not be written at the end, one line each ("" when all went well).
    const std::string& output_errors() const { return output_errors_; }
    // The text screen as the program left it, a line a row; "" when it ended in graphics mode.
    const std::string& final_text() const { return final_text_; }

private:
    host::Host& inner_;  // named in full: inside this class "Host" is the base's own name
    Options options_;
    EndFiles end_files_;
    Recorder recorder_;
    bool recording_ = false;
    Recorder replay_keys_;
    bool keeping_replay_ = false;
    Replay replay_head_;
    std::string replay_;
    std::optional<std::chrono::steady_clock::time_point> until_real_;
    std::string output_errors_;
    std::string final_text_;
    void end_if_due(const pc::BusPoint& at);
    void pump_inner(const pc::BusPoint& at, pc::KeySink& keys);
    // A run cut short, by run control or the host: where, for a replay to end there too.
    [[noreturn]] void cut(Replay::Cut where, const pc::BusPoint& at);
};

}  // namespace host
