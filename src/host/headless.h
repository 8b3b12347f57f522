// The headless host: keys from a script, virtual machine time, screenshots and text dumps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "keyscript.h"
#include "options.h"
#include "pc/host_link.h"
#include "recorder.h"

namespace host {

class HeadlessHost : public pc::Host {
public:
    // Loads the script (if any) and opens the recording; false with a one-line message.
    bool start(const Options& options, std::string& error);
    void pump(const pc::BusPoint& at, pc::KeySink& keys) override;
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override;
    void copied(const pc::ScreenView& screen, const pc::BusPoint& at) override;
    void finished(const pc::ScreenView& screen) override;
    // Files that could not be written at the end, one line each ("" when all went well).
    const std::string& output_errors() const { return output_errors_; }

private:
    Options options_;
    std::vector<KeyEvent> events_;
    std::size_t next_ = 0;
    bool release_next_ = false;  // an open wait reached a copy-stamped event: deliver it now
    Recorder recorder_;
    bool recording_ = false;
    std::string output_errors_;
    bool due(const KeyEvent& e, const pc::BusPoint& at) const;
};

}  // namespace host
