// The browser module's entry points: the page starts a program and hands in its keys. All three
// programs live in this one module and run on one machine, one at a time.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/computer_players.h"
#include "app/overlays.h"
#include "app/programs.h"
#include "app/replays.h"
#include "host/host_around.h"
#include "host/keyscript.h"
#include "host/options.h"
#include "host/replay_file.h"
#include "host/replay_player.h"
#include "host/run_control.h"
#include "net/lockstep.h"
#include "net/protocol.h"
#include "net/room_link.h"
#include "net/watcher_host.h"
#include "sight/scene.h"
#include "sight/screen_kind.h"
#include "web/browser_keys.h"
#include "web/web_host.h"

namespace {

constexpr const host::Program* programs[] = {&app::zorvane_program, &app::zrvsetup_program, &app::zrvintro_program};

// The page's file system: the data that comes with the page, read-only for the programs, and
// the folder they write in, which the page keeps for the player between visits.
constexpr const char* data_folder = "/data";
constexpr const char* keys_folder = "/keys";
constexpr int host_error = 2;

web::WebHost* running = nullptr;
host::ReplayPlayer* replaying = nullptr;
// The last game's replay, for the page's Save replay and Share replay; "" when it kept none.
std::string last_replay;

// What the page shows of a room as it goes (page.js).
EM_JS(void, zrv_page_room_made, (const char* link), { if (Module.zrvRoomMade) Module.zrvRoomMade(UTF8ToString(link)); });
EM_JS(void, zrv_page_room_waiting, (), { if (Module.zrvRoomWaiting) Module.zrvRoomWaiting(); });
EM_JS(void, zrv_page_room_paired, (int player), { if (Module.zrvRoomPaired) Module.zrvRoomPaired(player); });
EM_JS(void, zrv_page_room_round_trip, (double ms), { if (Module.zrvRoomRoundTrip) Module.zrvRoomRoundTrip(ms); });
EM_JS(void, zrv_page_room_watching, (int watchers), { if (Module.zrvRoomWatching) Module.zrvRoomWatching(watchers); });
EM_JS(void, zrv_page_room_live, (double copies), { if (Module.zrvRoomLive) Module.zrvRoomLive(copies); });
EM_JS(void, zrv_page_room_copy, (double copies, const char* hash),
      { if (Module.zrvRoomCopy) Module.zrvRoomCopy(copies, UTF8ToString(hash)); });

EM_JS(void, zrv_page_match_won, (int player), { if (Module.zrvMatchWon) Module.zrvMatchWon(player); });
EM_JS(void, zrv_page_replay_over, (), { if (Module.zrvReplayOver) Module.zrvReplayOver(); });

// The host wrapped to tell the page who won each match, as a person watching learns it: on the
// title, one player's win counter is one up since the title before.
class MatchWatch final : public host::HostAround {
public:
    using HostAround::HostAround;

    void copied(const pc::ScreenView& screen, const pc::BusPoint& at) override {
        see(screen);
        HostAround::copied(screen, at);
    }
    // The title's counters are written over it after its copy, as text.
    void screen_changed(const pc::ScreenView& screen) override {
        see(screen);
        HostAround::screen_changed(screen);
    }

private:
    // Only a title is read whole: a match's copies cost the look at what kind of screen it is.
    void see(const pc::ScreenView& screen) {
        if (sight::showing(screen) != sight::Showing::title) return;
        const sight::Scene& scene = sight_.see(screen);
        if (scene.wins[0] < 0 || scene.wins[1] < 0) return;
        if (scene.wins[0] == wins_[0] && scene.wins[1] == wins_[1]) return;
        for (int p = 0; p < 2; ++p)
            if (scene.wins[p] == wins_[p] + 1 && scene.wins[1 - p] == wins_[1 - p]) zrv_page_match_won(p + 1);
        wins_[0] = scene.wins[0];
        wins_[1] = scene.wins[1];
    }

    sight::Sight sight_;
    // The counters the title showed last. A game starts at none each, which its first title
    // leaves blank, and a title being drawn shows none for a moment: a blank is never a count.
    int wins_[2] = {0, 0};
};

// The options the page may ask for, as it would write them on a command line: the window's
// --any-key-ends for Play's intro, and the computer's seats.
constexpr const char* page_options[] = {"--any-key-ends", "--computer"};

// `words`: options separated by spaces. True when each is one the page may ask for and they
// parse; they are then set in `options`.
bool take_page_options(const std::string& words, host::Options& options, computer::ComputerOptions& computer_options,
                       std::string& error) {
    std::vector<std::string> args{options.program};
    std::istringstream in(words);
    for (std::string word; in >> word;) {
        const std::string name = word.substr(0, word.find('='));
        if (std::find_if(std::begin(page_options), std::end(page_options), [&](const char* o) { return name == o; }) ==
            std::end(page_options)) {
            error = "the page has no option \"" + word + "\"";
            return false;
        }
        args.push_back(word);
    }
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    host::Options asked;
    host::OptionRows<host::Options> run_rows = host::run_option_rows(asked);
    host::OptionRows<computer::ComputerOptions> computer_rows = computer::computer_option_rows(computer_options);
    host::OptionSection* const sections[] = {&run_rows, &computer_rows};
    const host::ParseResult parsed = host::parse_options(static_cast<int>(argv.size()), argv.data(), asked, sections);
    if (!parsed.error.empty()) {
        error = parsed.error;
        return false;
    }
    options.any_key_ends = asked.any_key_ends;
    return true;
}

void say(const std::string& program, const std::string& line) { web::page_stderr(program + ": " + line); }

}  // namespace

extern "C" {

// Runs a program to its end and gives its exit status. `script`: "" for the page's keys in real
// time, or a key script's text for virtual time; `until`: "" or a stamp that ends the run;
// `page_words`: "" or the options the page asks for ("--any-key-ends", "--computer=2:hard").
EMSCRIPTEN_KEEPALIVE int zrv_run(const char* program, const char* script, const char* until, const char* page_words) {
    const bool scripted = script && *script;
    const host::Program* chosen = nullptr;
    for (const host::Program* p : programs)
        if (std::strcmp(p->name, program) == 0) chosen = p;
    if (!chosen) {
        say("zorvane", std::string("no program named \"") + program + "\"");
        return host_error;
    }
    if (running) {
        say(chosen->name, "another program is running");
        return host_error;
    }
    host::Options options;
    options.program = chosen->name;
    std::vector<host::KeyEvent> events;
    std::string error;
    if (scripted && !host::parse_key_script(script, events, error)) {
        say(chosen->name, "key script, " + error);
        return host_error;
    }
    if (until && *until) {
        host::Stamp stamp;
        if (!host::parse_stamp(until, stamp)) {
            say(chosen->name, host::stamp_error("until", until));
            return host_error;
        }
        options.until = stamp;
    }
    computer::ComputerOptions computer_options;
    if (page_words && !take_page_options(page_words, options, computer_options, error)) {
        say(chosen->name, error);
        return host_error;
    }
    options.overlay = app::overlay_for(*chosen, app::computer_against(computer_options));
    pc::Settings settings{options.speed};
    settings.drive = pc::Drive{keys_folder, {data_folder}};
    ::mkdir(keys_folder, 0777);
    options.pad_keys = host::pad_key_map(chosen->pads, settings.drive);
    auto page_host = std::make_unique<web::WebHost>(std::move(events), scripted);
    web::WebHost& run_host = *page_host;
    std::unique_ptr<host::Host> outer = std::move(page_host);
    if (computer_options.wanted()) {
        outer = app::computer_around(std::move(outer), computer_options, *chosen, settings.drive, error);
        if (!outer) {
            say(chosen->name, error);
            return host_error;
        }
    }
    if (chosen == &app::zorvane_program) outer = std::make_unique<MatchWatch>(std::move(outer));
    host::RunControl control(*outer, options, nullptr);
    // Every game is kept as a replay, the computer's presses among its keys.
    const bool kept = chosen == &app::zorvane_program;
    if (kept) {
        last_replay.clear();
        control.keep_replay(app::replay_head(*chosen, settings.drive, settings.speed));
    }
    outer->start(options, error);
    control.start(error);
    running = &run_host;
    std::string ended;
    const int status = pc::run(control, settings, chosen->entry, &ended);
    running = nullptr;
    if (kept) last_replay = control.replay();
    if (!ended.empty()) say(chosen->name, ended);
    return status;
}

// The last game's replay (replay_file.h), "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* zrv_last_replay() { return last_replay.c_str(); }

// Plays the replay in the file `path` of the page's drive (the page puts it there, bounded) in
// real time on the canvas, the page's keys and zrv_replay_control working it, until the page
// stops it; 2 with a line on the page for a replay refused. It plays on a drive of its own with
// the bindings it was made with: the player's /keys is neither read nor written.
EMSCRIPTEN_KEEPALIVE int zrv_replay(const char* path) {
    const host::Program& game = app::zorvane_program;
    if (running) {
        say(game.name, "another program is running");
        return host_error;
    }
    host::Replay replay;
    std::vector<host::KeyEvent> events;
    std::string error;
    app::ReplayDrive drive;
    if (!host::load_replay(path, replay, events, error) || !host::replay_plays_here(replay, game.name, ZRV_VERSION, error) ||
        !drive.make(replay, pc::Drive{data_folder, {}}, error)) {
        say(game.name, error);
        return host_error;
    }
    host::Options options;
    options.program = game.name;
    options.speed = replay.speed;
    const pc::Settings settings{replay.speed, drive.drive()};
    auto page_host = std::make_unique<web::WebHost>(std::vector<host::KeyEvent>{}, false);
    web::WebHost& shown = *page_host;
    shown.set_cursor(false);
    host::ReplayPlayer player(std::move(page_host), std::move(events), replay.cut, replay.cut_step);
    player.when_over(zrv_page_replay_over);
    host::RunControl control(player, options, nullptr);
    player.start(options, error);
    control.start(error);
    running = &shown;
    replaying = &player;
    std::string ended;
    int status = pc::run(control, settings, game.entry, &ended);
    while (player.take_restart()) {
        ended.clear();
        status = pc::run(control, settings, game.entry, &ended);
    }
    running = nullptr;
    replaying = nullptr;
    if (!ended.empty()) say(game.name, ended);
    return status;
}

// How the replay playing stands, for the page's buttons (its keys work it too): -1 when none
// plays, else 1 when paused plus 2 times its speed's number (0 1x, 1 4x, 2 full speed).
EMSCRIPTEN_KEEPALIVE int zrv_replay_state() {
    if (!replaying) return -1;
    const double rate = replaying->rate();
    return (replaying->paused() ? 1 : 0) + 2 * (rate == 1 ? 0 : rate == 0 ? 2 : 1);
}

// The page's buttons on a replay that plays: 0 pause or go on, 1 one copy, 2 1x, 3 4x, 4 full
// speed, 5 from the start, 6 stop. Gives 1 when a replay took it.
EMSCRIPTEN_KEEPALIVE int zrv_replay_control(int what) {
    using C = host::ReplayControl;
    static constexpr C controls[] = {C::pause, C::step, C::normal, C::fast, C::full, C::restart, C::stop};
    if (!replaying || what < 0 || what >= static_cast<int>(std::size(controls))) return 0;
    replaying->control(controls[what]);
    return 1;
}

// The game with a friend through the relay of `link` (http[s]://HOST[:PORT]/, a new room,
// .../?room=NAME, or .../?watch=NAME to watch a room's match): in real time with the page's keys, the lockstep's as on the desktop. `delay`:
// the input delay the first player chooses, or -1 for the default; `record`: "" or a file of the
// page's drive to write the run's keys into, as --record does; `anyone`: not 0 to play a stranger
// the relay pairs this one with (`link` then names no room), as --anyone does.
EMSCRIPTEN_KEEPALIVE int zrv_room(const char* link, int delay, const char* record, int anyone) {
    const host::Program& game = app::zorvane_program;
    if (running) {
        say(game.name, "another program is running");
        return host_error;
    }
    host::Options options;
    options.program = game.name;
    options.overlay = app::overlay_for(game, -1);
    net::LockstepOptions own;
    own.role = net::LockstepOptions::Role::room;
    own.address = link;
    own.anyone = anyone != 0;
    if (delay >= 0) {
        net::RoomLink parsed;
        std::string ignored;
        if (net::parse_room_link(link, parsed, ignored) && parsed.room.empty())
            own.delay = static_cast<unsigned>(std::min(delay, 100));
    }
    if (record) options.record = record;
    pc::Settings settings{options.speed};
    settings.drive = pc::Drive{keys_folder, {data_folder}};
    ::mkdir(keys_folder, 0777);
    options.pad_keys = host::pad_key_map(game.pads, settings.drive);
    auto page_host = std::make_unique<web::WebHost>(std::vector<host::KeyEvent>{}, false);
    web::WebHost* shown = page_host.get();
    const net::RoomWatcher watcher{[](const std::string& shared) { zrv_page_room_made(shared.c_str()); },
                                   [](int player) { zrv_page_room_paired(player); },
                                   [](double ms) { zrv_page_room_round_trip(ms); },
                                   [](uint64_t copies, uint64_t hash) {
                                       char hex[17];
                                       std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
                                       zrv_page_room_copy(static_cast<double>(copies), hex);
                                   },
                                   [] { zrv_page_room_waiting(); },
                                   [](unsigned n) { zrv_page_room_watching(static_cast<int>(n)); },
                                   [](uint64_t copies) { zrv_page_room_live(static_cast<double>(copies)); }};
    // A watch link's page plays no seat: a spectator's machine, which the page's keys never reach.
    std::unique_ptr<host::Host> lockstep;
    if (net::watching_wanted(own)) {
        auto spectator = std::make_unique<net::WatcherHost>(std::move(page_host), settings, game, own);
        spectator->watch_room(watcher);
        lockstep = std::move(spectator);
    } else {
        auto player = std::make_unique<net::LockstepHost>(std::move(page_host), settings, game, own);
        player->watch_room(watcher);
        lockstep = std::move(player);
    }
    host::RunControl control(*lockstep, options, nullptr);
    std::string error;
    if (!control.start(error)) {
        say(game.name, error);
        return host_error;
    }
    running = shown;
    if (!lockstep->start(options, error)) {
        running = nullptr;
        if (error.empty()) return 0;  // the player stopped the wait, as closing the window does
        say(game.name, error);
        return host_error;
    }
    std::string ended;
    const int status = pc::run(control, settings, game.entry, &ended);
    running = nullptr;
    if (!ended.empty()) say(game.name, ended);
    if (!control.output_errors().empty()) say(game.name, control.output_errors());
    return status;
}

// A key of the page (KeyboardEvent.code): 0 when no program takes it or the machine's keyboard
// has no such key, 1 when it went to the machine, 2 for Alt+Enter, which is the page's.
EMSCRIPTEN_KEEPALIVE int zrv_key(const char* code, int down, int repeat, int alt) {
    if (!running || !running->real_time()) return 0;
    return running->key(code, down != 0, repeat != 0, alt != 0);
}

// A gamepad of the page (navigator.getGamepads, standard mapping): its buttons as bits in the
// mapping's order and its left stick across in thousandths, reported as often as the page
// likes; the same state again changes nothing.
EMSCRIPTEN_KEEPALIVE void zrv_pad(int index, int buttons, int stick_thousandths) {
    if (running && running->real_time()) running->pad(index, static_cast<unsigned>(buttons), stick_thousandths / 1000.0);
}

// A gamepad went away: what it held is let go.
EMSCRIPTEN_KEEPALIVE void zrv_pad_gone(int index) {
    if (running) running->pad_gone(index);
}

// The labels over the picture of a run in real time (the players' numbers, the bars' names,
// who won): 1 on, 0 off. Gives whether they are on afterwards, 0 when nothing runs.
EMSCRIPTEN_KEEPALIVE int zrv_labels(int on) {
    if (!running || !running->real_time()) return 0;
    running->set_labels(on != 0);
    return running->labels() ? 1 : 0;
}

// A key of the page's touch controls (a set-1 make code, as the key file holds them) held or
// let go.
EMSCRIPTEN_KEEPALIVE void zrv_touch(int make, int down) {
    if (running && running->real_time() && make > 0 && make < 0x80) running->touch(static_cast<uint8_t>(make), down != 0);
}

// The page's Stop waiting, while a room waits for the other player: the game ends, status 0.
EMSCRIPTEN_KEEPALIVE void zrv_close_wait() {
    if (running) running->close_wait();
}

// What the page shows or works out that belongs to this side, as one JSON object, so that the
// page copies none of it: the names of the key file's make codes, the game's own keys (Space
// starts a match, Esc ends it, X quits the title), a room's default input delay and the time
// of one copy at the machine's pace. The text lives as long as the module.
EMSCRIPTEN_KEEPALIVE const char* zrv_page_facts() {
    static const std::string facts = [] {
        std::string json = "{\"keyNames\":{";
        const char* comma = "";
        for (int make = 1; make < 0x80; ++make) {
            const std::string name = web::key_file_name(static_cast<uint8_t>(make));
            if (name.empty()) continue;
            json += comma + ('"' + std::to_string(make) + "\":\"");
            for (char c : name) {
                if (c == '"' || c == '\\') json += '\\';
                json += c;
            }
            json += '"';
            comma = ",";
        }
        const host::PadLayout& game = app::zorvane_program.pads;
        char rest[200];
        std::snprintf(rest, sizeof rest,
                      "},\"gameKeys\":{\"start\":%d,\"end\":%d,\"quit\":%d},\"defaultDelay\":%u,\"copyMs\":%.17g,"
                      "\"replayBytes\":%zu}",
                      game.start.make, game.back.make, host::key_spelt("X").make, net::default_delay,
                      1000.0 / host::Options{}.speed, host::most_replay_bytes);
        return json + rest;
    }();
    return facts.c_str();
}

// The page lost the keyboard: every held key is let go.
EMSCRIPTEN_KEEPALIVE void zrv_release_all() {
    if (running) running->release_all();
}

}  // extern "C"

// The page starts programs itself; nothing runs on loading.
int main() { return 0; }
