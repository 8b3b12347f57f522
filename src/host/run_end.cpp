#include "run_end.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "png.h"
#include "render.h"

namespace host {

namespace {

bool write_text_file(const std::string& path, const std::string& text, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const int write_errno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = std::strerror(written ? errno : write_errno);
        return false;
    }
    return true;
}

}  // namespace

int64_t stamp_ns(double ms) {
    const double ns = ms * 1e6;
    if (!(ns < 9.2e18)) return std::numeric_limits<int64_t>::max();
    if (ns <= 0) return 0;
    return std::llround(ns);
}

uint64_t stamp_count(double count) {
    if (!(count < 1.8e19)) return std::numeric_limits<uint64_t>::max();
    if (count <= 0) return 0;
    return static_cast<uint64_t>(count);
}

bool stamp_reached(const Stamp& s, const pc::BusPoint& at) {
    switch (s.kind) {
    case Stamp::ms: return at.time_ns >= stamp_ns(s.value);
    case Stamp::copies: return at.copies >= stamp_count(s.value);
    case Stamp::steps: return at.step >= stamp_count(s.value);
    }
    return false;
}

std::string write_failure(const std::string& path, const std::string& error) {
    if (error.find(path) != std::string::npos) return error;
    return "cannot write \"" + path + "\": " + error;
}

std::string write_end_files(const Options& options, const pc::ScreenView& screen) {
    std::string failures;
    auto failed = [&](const std::string& path, const std::string& error) {
        if (!failures.empty()) failures += '\n';
        failures += write_failure(path, error);
    };
    std::string error;
    if (!options.screen_out.empty() && !write_screen_png(options.screen_out, screen, &error))
        failed(options.screen_out, error);
    if (!options.text_out.empty() && !write_text_file(options.text_out, text_screen_lines(screen), error))
        failed(options.text_out, error);
    return failures;
}

}  // namespace host
