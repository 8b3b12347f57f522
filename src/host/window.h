// The window host: one SDL2 window, real keys as set-1 bytes, the real clock.
#pragma once

#include <memory>
#include <string>

#include "options.h"
#include "pc/host_link.h"

namespace host {

class WindowHost : public pc::Host {
public:
    WindowHost();
    ~WindowHost() override;
    // Opens the window; false with a one-line message (no display, no renderer).
    bool start(const Options& options, std::string& error);
    void pump(const pc::BusPoint& at, pc::KeySink& keys) override;
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override;
    void copied(const pc::ScreenView& screen, const pc::BusPoint& at) override;
    void finished(const pc::ScreenView& screen) override;
    // Files that could not be written at the end, one line each ("" when all went well).
    const std::string& output_errors() const { return output_errors_; }

private:
    std::string output_errors_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
