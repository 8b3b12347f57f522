/*
 * Defines the window's command-line options as a table, each row joining a spelling and its help
 * to a small function that stores the value in WindowOptions. The function returns whether it took
 * the value; on a refusal it fills `error` and leaves the option as it was.
 */
#include "host/window/options.h"

namespace host {

namespace {

using Row = OptionRows<WindowOptions>::Row;

// Rows with nullptr as the value's name are switches and ignore the string. Their `return o.x =
// true` form sets the option and reports success at once; `--screenshot-dir` uses a comma to do
// the same.
const Row window_rows[] = {
    {{"--fullscreen", nullptr, window_host, "start in full screen (Alt+Enter toggles)"},
     [](Options&, WindowOptions& o, const std::string&, std::string&) { return o.fullscreen = true; }},
    {{"--scale", "N", window_host, "window size: N times 320x240"},
     [](Options&, WindowOptions& o, const std::string& v, std::string& error) {
         uint64_t n = 0;
         // 0 is refused because in WindowOptions it means a scale chosen from the desktop.
         if (!parse_count(v, n) || n < 1 || n > 16) {
             error = "--scale takes a whole number from 1 to 16, not \"" + v + "\"";
             return false;
         }
         o.scale = static_cast<int>(n);
         return true;
     }},
    {{"--screenshot-dir", "DIR", window_host, "where Alt+P writes its PNG (default: here)"},
     [](Options&, WindowOptions& o, const std::string& v, std::string&) { return o.screenshot_dir = v, true; }},
    {{"--no-hold", nullptr, window_host,
      "close at once when a program ends on its text screen\n(otherwise it stays until a key is pressed)"},
     [](Options&, WindowOptions& o, const std::string&, std::string&) { return o.no_hold = true; }},
    {{"--renderer", "HOW", window_host,
      "gpu: the picture scaled by the GPU, shown in step with the display;\nsoftware: drawn by hand into the window (default: gpu where the\ngraphics are accelerated)"},
     [](Options&, WindowOptions& o, const std::string& v, std::string& error) {
         // The match is exact, so "GPU" is refused. Renderer::chosen has no spelling; it is the
         // default.
         if (v == "gpu") {
             o.renderer = WindowOptions::Renderer::gpu;
         } else if (v == "software") {
             o.renderer = WindowOptions::Renderer::software;
         } else {
             error = "--renderer takes gpu or software, not \"" + v + "\"";
             return false;
         }
         return true;
     }},
    {{"--stats", nullptr, window_host, "print copies and presents a second, and the time between\npresents, when the program ends"},
     [](Options&, WindowOptions& o, const std::string&, std::string&) { return o.stats = true; }},
    {{"--pad-player", "1|2", window_host, "the player the first game controller plays (default 1)"},
     [](Options&, WindowOptions& o, const std::string& v, std::string& error) {
         // Compared as text, so "01" is refused too.
         if (v != "1" && v != "2") {
             error = "--pad-player takes 1 or 2, not \"" + v + "\"";
             return false;
         }
         o.pad_player = v == "1" ? 1 : 2;
         return true;
     }},
};

}  // namespace

// The table has static storage, so it outlives this call.
OptionRows<WindowOptions> window_option_rows(WindowOptions& into) { return OptionRows<WindowOptions>(window_rows, into); }

}  // namespace host
