/*
 * Checks what the option parser makes of whole command lines. One test feeds it lines it must
 * accept and reads the fields they set, defaults included; the other feeds it lines it must refuse
 * and compares the full error text. Both go through one helper that puts a program name in front,
 * so a case lists just its options. An empty error means the line was accepted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/option_table.h"

namespace {

// Takes the list by value, so that the name can be put in front without touching the caller's. No
// null pointer follows the last argument, as it would in main's argv, so the parser has to go by
// the count.
app::Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zorvane");
    return app::parse_options(static_cast<int>(args.size()), args.data());
}

// One result variable is reused from block to block, so each group of checks reads the latest
// parse assigned to it.
TEST(Options, TheHostsOptions) {
    auto r = parse({"--headless", "--input", "k.txt", "--until", "#120", "--shots", "d", "--shot-at", "#5,90",
                    "--screen-out", "s.png", "--text-out", "t.txt", "--speed", "max", "--record", "r.txt"});
    // ASSERT rather than EXPECT: when the line is refused, the fields below mean little and the
    // error text is what to read.
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.run.host, "headless");
    EXPECT_EQ(r.options.headless.input, "k.txt");
    // The sign in front picks the unit: #120 is screen copies, @4210 further down is steps, and a
    // bare 1500.5 is milliseconds.
    EXPECT_EQ(r.options.run.until, (host::Stamp{host::Stamp::copies, 120}));
    // One # is enough for the whole list: "#5,90" gives 5 and 90.
    EXPECT_EQ(r.options.headless.shot_at, (std::vector<uint64_t>{5, 90}));
    // "max" is kept as 0. A typed 0 is refused in the other test, so the two cannot be confused.
    EXPECT_EQ(r.options.run.speed, 0);
    EXPECT_EQ(r.options.run.record, "r.txt");

    // Without --headless the host is the window, and --screen-out is accepted here as it was for
    // the headless host. The folder given to --data-dir has to exist, since the parser looks it
    // up; "/" does on any Unix system.
    r = parse({"--fullscreen", "--scale=2", "--screenshot-dir", "shots", "--speed", "35", "--until", "1500.5",
               "--screen-out", "end.png", "--data-dir", "/"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.run.host, "window");
    EXPECT_EQ(r.options.run.data_dir, "/");
    EXPECT_TRUE(r.options.window.fullscreen);
    EXPECT_EQ(r.options.window.scale, 2);
    EXPECT_EQ(r.options.run.speed, 35);
    // The two ends of the range, both allowed; 0.99 and 100001, just outside it, are among the
    // refused lines.
    EXPECT_EQ(parse({"--speed", "1"}).options.run.speed, 1);
    EXPECT_EQ(parse({"--speed", "100000"}).options.run.speed, 100'000);
    // A value that begins with two dashes must be joined by =, or it is refused as an option; one
    // with a single dash may stand as its own word.
    EXPECT_EQ(parse({"--headless", "--input=--keys.txt"}).options.headless.input, "--keys.txt");
    EXPECT_EQ(parse({"--headless", "--input", "-keys.txt"}).options.headless.input, "-keys.txt");
    // Still reads the windowed parse: the one-off parses in between leave `r` alone.
    EXPECT_EQ(r.options.run.until, (host::Stamp{host::Stamp::ms, 1500.5}));

    r = parse({"--renderer", "gpu", "--stats", "--pad-player=2", "--any-key-ends"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.window.renderer, host::WindowOptions::Renderer::gpu);
    EXPECT_TRUE(r.options.window.stats);
    EXPECT_EQ(r.options.window.pad_player, 2);
    EXPECT_TRUE(r.options.run.any_key_ends);
    EXPECT_EQ(parse({"--renderer=software"}).options.window.renderer, host::WindowOptions::Renderer::software);
    // Accepted with either host, unlike --input, which needs the headless one.
    EXPECT_TRUE(parse({"--headless", "--any-key-ends"}).options.run.any_key_ends);

    r = parse({"--until=@4210"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.run.until, (host::Stamp{host::Stamp::steps, 4210}));

    // --host takes its port only when one follows.
    using Lockstep = net::LockstepOptions::Role;
    // The port is kept as text, so "0" stays distinct from the empty address of a bare --host.
    for (const auto& [args, address] : std::vector<std::pair<std::vector<const char*>, std::string>>{
             {{"--host"}, ""}, {{"--host", "--headless"}, ""}, {{"--host", "0", "--headless"}, "0"}, {{"--host=7000"}, "7000"}}) {
        r = parse(args);
        ASSERT_EQ(r.error, "") << args.size();
        EXPECT_EQ(r.options.lockstep.role, Lockstep::listen);
        EXPECT_EQ(r.options.lockstep.address, address);
    }
    // A following option is not taken for the port: --delay keeps its own value, 8.
    r = parse({"--host", "--delay", "8"});
    EXPECT_EQ(r.options.lockstep.delay, 8u);
    r = parse({"--headless", "--join", "[::1]:7000"});
    EXPECT_EQ(r.options.lockstep.role, Lockstep::join);
    // The address is stored as typed, with the brackets around the IPv6 part and the port still
    // attached.
    EXPECT_EQ(r.options.lockstep.address, "[::1]:7000");

    // The computer at one seat or both, beginner (a first game) unless a level follows the seat.
    r = parse({"--computer", "2", "--headless", "--computer=1:hard", "--computer-seed", "42", "--match-report", "m.txt"});
    ASSERT_EQ(r.error, "");
    // Stops the test here if the count is off, as the lines below index both seats.
    ASSERT_EQ(r.options.computer.seats.size(), 2u);
    // Seats are typed from 1 and stored from 0, in the order given and not sorted: "2" comes first
    // as 1, then "1:hard" as 0.
    EXPECT_EQ(r.options.computer.seats[0].seat, 1);
    EXPECT_EQ(r.options.computer.seats[0].level, computer::Level::beginner);
    EXPECT_EQ(r.options.computer.seats[1].seat, 0);
    EXPECT_EQ(r.options.computer.seats[1].level, computer::Level::hard);
    EXPECT_EQ(r.options.computer.seed, 42u);
    EXPECT_EQ(r.options.computer.report, "m.txt");

    // An empty command line is accepted and shows each default that the checks below name.
    r = parse({});
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(r.options.computer.wanted());
    EXPECT_EQ(r.options.computer.seed, 1u);
    EXPECT_EQ(r.options.lockstep.role, Lockstep::none);
    EXPECT_EQ(r.options.run.speed, 70);
    EXPECT_EQ(r.options.run.data_dir, "");  // the current directory
    // A third value, neither gpu nor software, so that a line without --renderer can be told from
    // one that names either.
    EXPECT_EQ(r.options.window.renderer, host::WindowOptions::Renderer::chosen);
    EXPECT_EQ(r.options.window.pad_player, 1);
    // Fails if either flag is set, without saying which.
    EXPECT_FALSE(r.options.window.stats || r.options.run.any_key_ends);
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
    // The same --input without --headless is an error when --version is not there.
    EXPECT_EQ(parse({"--version", "--input", "k.txt"}).error, "") << "which host takes what is not looked at then";
}

TEST(Options, BadOptionsAreOneClearLine) {
    // Texts are compared whole, so rewording a message means changing its rows. Control characters
    // and bytes that are not valid UTF-8 are expected as \x escapes, while valid UTF-8 passes
    // through: of the bytes ff fe : c3 a9, the first two are escaped and the last two stay as one
    // letter.
    const struct {
        // A hex escape in a C++ literal takes in every hex digit that follows, so a new row must
        // not put one straight after it, as in "\x1b" before "a", without splitting the literal.
        std::vector<const char*> args;
        std::string error;
    } cases[] = {
        {{"--frobnicate"}, "unknown option \"--frobnicate\" (try --help)"},
        {{"game.txt"}, "unknown option \"game.txt\" (try --help)"},
        // what the command line holds is quoted escaped and cut, whatever it holds
        {{"--\x1b]0;owned\x07"}, "unknown option \"--\\x1b]0;owned\\x07\" (try --help)"},
        {{"--speed", "\x1b[2J"}, "--speed takes copies per second from 1 to 100000 (70), or max, not \"\\x1b[2J\""},
        {{"--computer", "1:normal\x1b[31m"}, "--computer plays beginner, easy, normal or hard, not \"normal\\x1b[31m\""},
        {{"--computer", "\xff\xfe:\xc3\xa9"},
         "--computer takes a seat, 1 or 2, and a level after a colon (2:hard), not \"\\xff\\xfe:\xc3\xa9\""},
        {{"--input"}, "--input needs a value"},
        {{"--input", "k.txt"}, "--input needs --headless"},
        {{"--headless", "--shot-at", "#5"}, "--shot-at needs --shots DIR"},
        {{"--headless", "--shots", "d", "--shot-at", "#0"}, "--shot-at takes screen copy counts like #5,#90, not \"#0\""},
        {{"--until", "soon"}, "--until takes milliseconds (1500), screen copies (#120) or steps (@5000), not \"soon\""},
        {{"--until", "-5"}, "--until takes milliseconds (1500), screen copies (#120) or steps (@5000), not \"-5\""},
        {{"--until", "@"}, "--until takes milliseconds (1500), screen copies (#120) or steps (@5000), not \"@\""},
        {{"--speed", "0"}, "--speed takes copies per second from 1 to 100000 (70), or max, not \"0\""},
        {{"--speed", "fast"}, "--speed takes copies per second from 1 to 100000 (70), or max, not \"fast\""},
        {{"--speed", "1e-10"}, "--speed takes copies per second from 1 to 100000 (70), or max, not \"1e-10\""},
        {{"--speed", "0.99"}, "--speed takes copies per second from 1 to 100000 (70), or max, not \"0.99\""},
        {{"--speed", "100001"}, "--speed takes copies per second from 1 to 100000 (70), or max, not \"100001\""},
        {{"--scale", "0"}, "--scale takes a whole number from 1 to 16, not \"0\""},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--data-dir", "/no/such/zrv-folder"}, "--data-dir \"/no/such/zrv-folder\": no such folder"},
        {{"--data-dir=/dev/null"}, "--data-dir \"/dev/null\": not a folder"},
        {{"--data-dir="}, "--data-dir needs a value"},
        {{"--renderer", "vulkan"}, "--renderer takes gpu or software, not \"vulkan\""},
        {{"--pad-player", "3"}, "--pad-player takes 1 or 2, not \"3\""},
        {{"--stats=yes"}, "--stats takes no value"},
        {{"--host", "port"}, "--host takes a port from 0 to 65535, not \"port\""},
        {{"--host", "65536"}, "--host takes a port from 0 to 65535, not \"65536\""},
        {{"--join"}, "--join needs a value"},
        // a value never begins with -- unless it is written with =
        {{"--join", "--no-hold"},
         "--join needs a value, not the option \"--no-hold\" (--join=--no-hold gives a value that begins with --)"},
        {{"--headless", "--input", "--until", "#5"},
         "--input needs a value, not the option \"--until\" (--input=--until gives a value that begins with --)"},
        {{"--host", "--join", "h"}, "--host and --join do not go together: one machine waits, the other joins"},
        {{"--join", "h", "--delay", "2"}, "--delay is the host's to choose: it needs --host"},
        {{"--host", "--delay", "101"}, "--delay takes a whole number of copies from 0 to 100, not \"101\""},
        {{"--computer", "3"}, "--computer takes a seat, 1 or 2, and a level after a colon (2:hard), not \"3\""},
        {{"--computer", "2:"}, "--computer takes a seat, 1 or 2, and a level after a colon (2:hard), not \"2:\""},
        {{"--computer", "2:silly"}, "--computer plays beginner, easy, normal or hard, not \"silly\""},
        {{"--computer", "1", "--computer", "1:easy"}, "--computer 1 is given twice"},
        {{"--computer-seed", "-1"}, "--computer-seed takes a whole number, not \"-1\""},
        {{"--computer", "2", "--host"}, "--computer plays at this machine: it does not go with --host, --join or --room"},
        {{"--join", "h", "--computer", "1:hard"}, "--computer plays at this machine: it does not go with --host, --join or --room"},
        {{"--room", "http://h/", "--computer", "2"}, "--computer plays at this machine: it does not go with --host, --join or --room"},
    };
    // EXPECT lets the remaining rows run after a failure. The first argument is printed to help
    // find the row, so a row needs at least one; where several rows share it, the expected text
    // tells them apart.
    for (const auto& c : cases) EXPECT_EQ(parse(c.args).error, c.error) << c.args[0];
}

}  // namespace
