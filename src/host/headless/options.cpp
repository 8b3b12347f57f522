/*
 * Describes the headless host's command-line options as table rows, each pairing a flag with a
 * lambda that stores its value. Most values go into the host's own options, but the row that
 * chooses the host writes to the shared run options instead. A lambda refuses a bad value by
 * returning false with a message, and check covers the rule that spans two options.
 */
#include "host/headless/options.h"

#include <sstream>

namespace host {

namespace {

using Row = OptionRows<HeadlessOptions>::Row;

const Row headless_rows[] = {
    {{"--headless", nullptr, headless_host, "no window; machine time is virtual"},
     [](Options& run, HeadlessOptions&, const std::string&, std::string&) {
         run.host = "headless";
         run.host_bit = headless_host;
         return true;
     }},
    {{"--input", "FILE", headless_host, "key script: one '<stamp> <down|up> <key>' a line"},
     [](Options&, HeadlessOptions& o, const std::string& v, std::string&) { return o.input = v, true; }},
    {{"--shots", "DIR", headless_host, "write DIR/frame-NNNNNN.png at every screen copy"},
     [](Options&, HeadlessOptions& o, const std::string& v, std::string&) { return o.shots_dir = v, true; }},
    {{"--shot-at", "#N,#M,...", headless_host, "only at these copies"},
     [](Options&, HeadlessOptions& o, const std::string& v, std::string& error) {
         std::stringstream list(v);
         std::string item;
         while (std::getline(list, item, ',')) {
             uint64_t n = 0;
             // The "#" is optional: "#5,90" splits into "#5" and "90" and stores 5 and 90. Zero is
             // refused even though it parses as a number.
             if (!parse_count(item.rfind('#', 0) == 0 ? item.substr(1) : item, n) || n == 0) {
                 error = "--shot-at takes screen copy counts like #5,#90, not \"" + item + "\"";
                 return false;
             }
             o.shot_at.push_back(n);
         }
         // An empty value gives the loop no items to refuse, and an empty list would mean every
         // copy.
         if (o.shot_at.empty()) {
             error = "--shot-at needs at least one copy count";
             return false;
         }
         return true;
     }},
};

void check(const Options&, const HeadlessOptions& o, const GivenOptions&, std::string& error) {
    if (!o.shot_at.empty() && o.shots_dir.empty()) error = "--shot-at needs --shots DIR";
}

}  // namespace

OptionRows<HeadlessOptions> headless_option_rows(HeadlessOptions& into) {
    return OptionRows<HeadlessOptions>(headless_rows, into, check);
}

}  // namespace host
