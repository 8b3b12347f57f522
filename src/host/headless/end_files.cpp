/*
 * Writes the last screen as a picture and as text, each only if its path is set. A failure in one
 * does not stop the other; the messages are joined by newlines, and an empty result means nothing
 * failed.
 */
#include "host/headless/end_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/headless/png.h"
#include "host/render.h"
#include "host/run_end.h"

namespace host {

namespace {

bool write_text_file(const std::string& path, const std::string& text, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Kept now because fclose may change errno before the message is made.
    const int write_errno = errno;
    // Closed even after a short write, to release the file; buffered text may fail to reach the
    // disk only here.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = std::strerror(written ? errno : write_errno);
        return false;
    }
    return true;
}

}  // namespace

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
