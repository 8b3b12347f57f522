/*
 * Runs a program without a window: keys come from an optional script, and screen copies become
 * numbered PNG files in a chosen folder. start has to come first, since it hands keys_ its events
 * and makes the folder that copied writes into. A failure in start comes back as a message, while
 * a picture that cannot be written later ends the run by exception with status 1.
 */
#include "host/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "host/headless/png.h"
#include "host/run_end.h"

namespace host {

namespace {

// Six digits are a minimum width: copy 7 gives frame-000007.png, and names sort in copy order up
// to 999999.
std::string frame_name(uint64_t copies) {
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(copies));
    return name;
}

}  // namespace

bool HeadlessHost::start(const Options&, std::string& error) {
    std::vector<KeyEvent> events;
    if (!options_.input.empty() && !load_key_script(options_.input, events, error)) return false;
    // The flag says that a script was named, which the events alone cannot show: a script of
    // nothing but comments gives none either.
    keys_.start(std::move(events), !options_.input.empty());
    if (!options_.shots_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options_.shots_dir, ec);
        if (ec) {
            error = "cannot make the shots folder \"" + options_.shots_dir + "\": " + ec.message();
            return false;
        }
    }
    return true;
}

void HeadlessHost::pump(const pc::BusPoint& at, pc::KeySink& keys) { keys_.pump(at, keys); }

int64_t HeadlessHost::wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) {
    return keys_.wait(kind, at, until_ns);
}

void HeadlessHost::copied(const pc::ScreenView& screen, const pc::BusPoint& at) {
    if (options_.shots_dir.empty()) return;
    const auto& only = options_.shot_at;
    if (!only.empty() && std::find(only.begin(), only.end(), at.copies) == only.end()) return;
    const std::string path = (std::filesystem::path(options_.shots_dir) / frame_name(at.copies)).string();
    std::string error;
    if (!write_screen_png(path, screen, &error)) throw pc::RunEnd{1, write_failure(path, error)};
}

void HeadlessHost::finished(const pc::ScreenView&) {}

}  // namespace host
