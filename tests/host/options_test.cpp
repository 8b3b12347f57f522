/*
 * Runs command lines through host::parse_options and checks what comes back: filled options, or
 * one line of error text. The helper parse() supplies the program name, so a test lists just the
 * arguments after it. The first test takes good lines, where the error stays empty and the fields
 * hold converted values; the second takes bad lines and compares the complete message. Parsing
 * also checks how options combine and looks at the disk, since --data-dir has to name a folder
 * that exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/options.h"

namespace {

// The list is taken by value, so putting the program name in front leaves the caller's table as it
// was. Without that name the first real argument would sit in the place of argv[0].
host::ParseResult parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zorvane");
    return host::parse_options(static_cast<int>(args.size()), args.data());
}

TEST(Options, TheHostsOptions) {
    // --shots stands beside --shot-at because the second is refused without the first, and
    // --headless because --input needs it.
    auto r = parse({"--headless", "--input", "k.txt", "--until", "#120", "--shots", "d", "--shot-at", "#5,90",
                    "--screen-out", "s.png", "--text-out", "t.txt", "--speed", "max", "--record", "r.txt"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.host, "headless");
    EXPECT_EQ(r.options.input, "k.txt");
    // The sign in front picks the unit of a stamp: "#120" is 120 screen copies, "@4210" is 4210
    // steps, and a bare "1500.5" is milliseconds, fractions allowed.
    EXPECT_EQ(r.options.until, (host::Stamp{host::Stamp::copies, 120}));
    EXPECT_EQ(r.options.shot_at, (std::vector<uint64_t>{5, 90}));
    // The word max becomes speed 0, which the pacer takes as no pace. A typed 0 is refused, so max
    // is the way to ask for it here.
    EXPECT_EQ(r.options.speed, 0);
    EXPECT_EQ(r.options.record, "r.txt");

    // Values may follow after "=" or as the next argument, and this line mixes both. Without
    // --headless the host is the window. The root folder serves for --data-dir because the path
    // must exist when the line is parsed.
    r = parse({"--fullscreen", "--scale=2", "--screenshot-dir", "shots", "--speed", "35", "--until", "1500.5",
               "--screen-out", "end.png", "--data-dir", "/"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.host, "window");
    EXPECT_EQ(r.options.data_dir, "/");
    EXPECT_TRUE(r.options.fullscreen);
    EXPECT_EQ(r.options.scale, 2);
    EXPECT_EQ(r.options.speed, 35);
    EXPECT_EQ(r.options.until, (host::Stamp{host::Stamp::ms, 1500.5}));

    r = parse({"--renderer", "gpu", "--stats", "--pad-player=2", "--any-key-ends"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.renderer, host::Options::Renderer::gpu);
    EXPECT_TRUE(r.options.stats);
    EXPECT_EQ(r.options.pad_player, 2);
    EXPECT_TRUE(r.options.any_key_ends);
    EXPECT_EQ(parse({"--renderer=software"}).options.renderer, host::Options::Renderer::software);
    // --any-key-ends is accepted by both hosts: the window above, the headless one here.
    EXPECT_TRUE(parse({"--headless", "--any-key-ends"}).options.any_key_ends);

    r = parse({"--until=@4210"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.until, (host::Stamp{host::Stamp::steps, 4210}));

    // --host takes its port only when one follows.
    using Lockstep = host::Options::Lockstep;
    // The second pair is the delicate one: "--headless" after --host is read as an option of its
    // own, so the address stays empty. In the third, "0" is taken as the port and kept as text,
    // which keeps it distinct from no port given.
    for (const auto& [args, address] : std::vector<std::pair<std::vector<const char*>, std::string>>{
             {{"--host"}, ""}, {{"--host", "--headless"}, ""}, {{"--host", "0", "--headless"}, "0"}, {{"--host=7000"}, "7000"}}) {
        r = parse(args);
        ASSERT_EQ(r.error, "") << args.size();
        EXPECT_EQ(r.options.lockstep, Lockstep::listen);
        EXPECT_EQ(r.options.lockstep_address, address);
    }
    r = parse({"--host", "--delay", "8"});
    EXPECT_EQ(r.options.delay, 8u);
    // The address is handed on as typed, brackets and port included; splitting it is not the
    // parser's work.
    r = parse({"--headless", "--join", "[::1]:7000"});
    EXPECT_EQ(r.options.lockstep, Lockstep::join);
    EXPECT_EQ(r.options.lockstep_address, "[::1]:7000");

    // An empty line is valid and shows the defaults, which differ from the values set above: speed
    // 70, for instance, where the first case left 0.
    r = parse({});
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.lockstep, Lockstep::none);
    EXPECT_EQ(r.options.speed, 70);
    EXPECT_EQ(r.options.data_dir, "");  // the current directory
    EXPECT_EQ(r.options.renderer, host::Options::Renderer::chosen);
    EXPECT_EQ(r.options.pad_player, 1);
    EXPECT_FALSE(r.options.stats || r.options.any_key_ends);
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
    // The same --input k.txt without --version is an error in the next test, because it needs
    // --headless.
    EXPECT_EQ(parse({"--version", "--input", "k.txt"}).error, "") << "which host takes what is not looked at then";
}

// Whole messages are compared, so a change of wording in the parser has to be made here too.
// Several values sit just past a limit: port 65536, delay 101, scale 0. "-5" after --until is
// still read as its value and then refused, and "port" after --host is taken for a port because it
// does not look like an option. "/dev/null" exists but is no folder, which gives a different
// message from a missing path.
TEST(Options, BadOptionsAreOneClearLine) {
    const struct {
        std::vector<const char*> args;
        std::string error;
    } cases[] = {
        {{"--frobnicate"}, "unknown option --frobnicate (try --help)"},
        {{"game.txt"}, "unknown option game.txt (try --help)"},
        {{"--input"}, "--input needs a value"},
        {{"--input", "k.txt"}, "--input needs --headless"},
        {{"--headless", "--shot-at", "#5"}, "--shot-at needs --shots DIR"},
        {{"--headless", "--shots", "d", "--shot-at", "#0"}, "--shot-at takes screen copy counts like #5,#90, not \"#0\""},
        {{"--until", "soon"}, "--until takes milliseconds (1500), screen copies (#120) or steps (@5000), not \"soon\""},
        {{"--until", "-5"}, "--until takes milliseconds (1500), screen copies (#120) or steps (@5000), not \"-5\""},
        {{"--until", "@"}, "--until takes milliseconds (1500), screen copies (#120) or steps (@5000), not \"@\""},
        {{"--speed", "0"}, "--speed takes copies per second (70) or max, not \"0\""},
        {{"--speed", "fast"}, "--speed takes copies per second (70) or max, not \"fast\""},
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
        {{"--host", "--join", "h"}, "--host and --join do not go together: one machine waits, the other joins"},
        {{"--join", "h", "--delay", "2"}, "--delay is the host's to choose: it needs --host"},
        {{"--host", "--delay", "101"}, "--delay takes a whole number of copies from 0 to 100, not \"101\""},
    };
    // The first argument labels a failure; where several cases share it, the differing message
    // tells them apart.
    for (const auto& c : cases) EXPECT_EQ(parse(c.args).error, c.error) << c.args[0];
}

}  // namespace
