/*
 * Reads the computer's command-line options into a ComputerOptions. Each row pairs an option's
 * help text with a handler that stores its value and returns true, or sets the error text and
 * returns false. Rules within one option stay in its handler; the one that depends on other
 * options is in the separate check, handed over together with the rows.
 */
#include "computer/options.h"

namespace computer {

namespace {

using host::every_host;
using host::Options;
using Row = host::OptionRows<ComputerOptions>::Row;

const Row computer_rows[] = {
    {{"--computer", "SEAT[:LEVEL]", every_host,
      "the computer plays seat 1 or 2: beginner (the default), easy, normal or\nhard; given for both seats, it plays itself"},
     [](Options&, ComputerOptions& o, const std::string& v, std::string& error) {
         const std::size_t colon = v.find(':');
         // Without a colon, substr up to npos takes the whole text: "2" gives seat "2" and the
         // first level. "2:" leaves the name empty, which is refused below and does not fall back
         // to that level.
         const std::string seat = v.substr(0, colon), name = colon == std::string::npos ? level_name(first_level) : v.substr(colon + 1);
         if ((seat != "1" && seat != "2") || name.empty()) {
             error = "--computer takes a seat, 1 or 2, and a level after a colon (2:hard), not \"" + v + "\"";
             return false;
         }
         // The tournament's scripted players are levels too, and left out of the help.
         const std::optional<Level> level = level_named(name, true);
         if (!level) {
             error = "--computer plays beginner, easy, normal or hard, not \"" + name + "\"";
             return false;
         }
         // The seat is exactly "1" or "2" by now, so this gives 0 or 1, as Seat::seat counts.
         const int index = seat[0] - '1';
         // Only seats are compared: "1:hard" after "1:easy" is refused, not taken as a change of
         // level.
         for (const ComputerOptions::Seat& s : o.seats)
             if (s.seat == index) {
                 error = "--computer " + seat + " is given twice";
                 return false;
             }
         // Added only after every test has passed, so a refused value leaves the seats as they
         // were.
         o.seats.push_back({index, *level});
         return true;
     }},
    {{"--computer-seed", "N", every_host, "the seed of the computer's choices (default 1): one seed, one game"},
     [](Options&, ComputerOptions& o, const std::string& v, std::string& error) {
         if (!host::parse_count(v, o.seed)) {
             error = "--computer-seed takes a whole number, not \"" + v + "\"";
             return false;
         }
         return true;
     }},
    {{"--match-report", "FILE", every_host,
      "a line for each match, as a spectator reads it: the winner, its length\nin copies, a ship lost to its own blast"},
     [](Options&, ComputerOptions& o, const std::string& v, std::string&) { return o.report = v, true; }},
};

void check(const Options&, const ComputerOptions& o, const host::GivenOptions& given, std::string& error) {
    // Only a seat given to the computer clashes; a seed or a match report alone passes with these
    // options.
    if (!o.seats.empty() && (given.named("--host") || given.named("--join") || given.named("--room")))
        error = "--computer plays at this machine: it does not go with --host, --join or --room";
}

}  // namespace

host::OptionRows<ComputerOptions> computer_option_rows(ComputerOptions& into) {
    return host::OptionRows<ComputerOptions>(computer_rows, into, check);
}

}  // namespace computer
