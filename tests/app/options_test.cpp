#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/option_table.h"

namespace {

app::Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zorvane");
    return app::parse_options(static_cast<int>(args.size()), args.data());
}

TEST(Options, TheHostsOptions) {
    auto r = parse({"--headless", "--input", "k.txt", "--until", "#120", "--shots", "d", "--shot-at", "#5,90",
                    "--screen-out", "s.png", "--text-out", "t.txt", "--speed", "max", "--record", "r.txt"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.run.host, "headless");
    EXPECT_EQ(r.options.headless.input, "k.txt");
    EXPECT_EQ(r.options.run.until, (host::Stamp{host::Stamp::copies, 120}));
    EXPECT_EQ(r.options.headless.shot_at, (std::vector<uint64_t>{5, 90}));
    EXPECT_EQ(r.options.run.speed, 0);
    EXPECT_EQ(r.options.run.record, "r.txt");

    r = parse({"--fullscreen", "--scale=2", "--screenshot-dir", "shots", "--speed", "35", "--until", "1500.5",
               "--screen-out", "end.png", "--data-dir", "/"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.run.host, "window");
    EXPECT_EQ(r.options.run.data_dir, "/");
    EXPECT_TRUE(r.options.window.fullscreen);
    EXPECT_EQ(r.options.window.scale, 2);
    EXPECT_EQ(r.options.run.speed, 35);
    EXPECT_EQ(r.options.run.until, (host::Stamp{host::Stamp::ms, 1500.5}));

    r = parse({"--renderer", "gpu", "--stats", "--pad-player=2", "--any-key-ends"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.window.renderer, host::WindowOptions::Renderer::gpu);
    EXPECT_TRUE(r.options.window.stats);
    EXPECT_EQ(r.options.window.pad_player, 2);
    EXPECT_TRUE(r.options.run.any_key_ends);
    EXPECT_EQ(parse({"--renderer=software"}).options.window.renderer, host::WindowOptions::Renderer::software);
    EXPECT_TRUE(parse({"--headless", "--any-key-ends"}).options.run.any_key_ends);

    r = parse({"--until=@4210"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.run.until, (host::Stamp{host::Stamp::steps, 4210}));

    // --host takes its port only when one follows.
    using Lockstep = net::LockstepOptions::Role;
    for (const auto& [args, address] : std::vector<std::pair<std::vector<const char*>, std::string>>{
             {{"--host"}, ""}, {{"--host", "--headless"}, ""}, {{"--host", "0", "--headless"}, "0"}, {{"--host=7000"}, "7000"}}) {
        r = parse(args);
        ASSERT_EQ(r.error, "") << args.size();
        EXPECT_EQ(r.options.lockstep.role, Lockstep::listen);
        EXPECT_EQ(r.options.lockstep.address, address);
    }
    r = parse({"--host", "--delay", "8"});
    EXPECT_EQ(r.options.lockstep.delay, 8u);
    r = parse({"--headless", "--join", "[::1]:7000"});
    EXPECT_EQ(r.options.lockstep.role, Lockstep::join);
    EXPECT_EQ(r.options.lockstep.address, "[::1]:7000");

    r = parse({});
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.lockstep.role, Lockstep::none);
    EXPECT_EQ(r.options.run.speed, 70);
    EXPECT_EQ(r.options.run.data_dir, "");  // the current directory
    EXPECT_EQ(r.options.window.renderer, host::WindowOptions::Renderer::chosen);
    EXPECT_EQ(r.options.window.pad_player, 1);
    EXPECT_FALSE(r.options.window.stats || r.options.run.any_key_ends);
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
    EXPECT_EQ(parse({"--version", "--input", "k.txt"}).error, "") << "which host takes what is not looked at then";
}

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
    for (const auto& c : cases) EXPECT_EQ(parse(c.args).error, c.error) << c.args[0];
}

}  // namespace
