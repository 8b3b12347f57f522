// The headless host: keys from a script, virtual machine time, a screenshot at every copy.
#pragma once

#include <string>
#include <vector>

#include "host/headless/options.h"
#include "host/host.h"
#include "host/scripted_keys.h"

namespace host {

class HeadlessHost final : public Host {
public:
    explicit HeadlessHost(HeadlessOptions own = {}) : options_(std::move(own)) {}
    // Loads the script (if any) and makes the shots folder; false with a one-line message.
    bool start(const Options& options, std::string& error) override;
    void pump(const pc::BusPoint& at, pc::KeySink& keys) override;
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override;
    void copied(const pc::ScreenView& screen, const pc::BusPoint& at) override;
    void finished(const pc::ScreenView& screen) override;
    bool keys_while_waiting(const pc::BusPoint& at) const override { return keys_.keys_while_waiting(at); }

private:
    HeadlessOptions options_;
    ScriptedKeys keys_;
};

}  // namespace host
