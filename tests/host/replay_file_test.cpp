/*
 * Checks that a replay survives being written as text and parsed again, that damaged or foreign
 * text is refused with a message, and that a replay plays only for a matching program and version.
 * The tests share one sample replay: the round trip writes and parses it, the refusal test damages
 * its text in one place per case, and the last test asks about it directly. Because the refusal
 * cases search for pieces of that text, a change to the sample can break them.
 */
#include "host/replay_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

Replay sample() {
    Replay r;
    r.program = "zorvane";
    r.version = "1.0.0";
    r.speed = 70;
    r.bindings_name = "zorvane.kbd";
    // In the written text these begin as 111e201f, which the bad bindings cases below look for and
    // replace.
    r.bindings = {0x11, 0x1e, 0x20, 0x1f, 0x2a, 0x48, 0x4b, 0x4d, 0x50, 0x36};
    r.cut = Replay::Cut::wait;
    r.cut_step = 6004;
    r.keys = "# Keys of a recorded run\n100 down Space\n#7 down D\n@9000 up D\n";
    return r;
}

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
    for (const Replay& written : {sample(), [] {
             Replay bare = sample();  // no bindings, no end, no keys, no pace
             bare.bindings_name.clear();
             bare.bindings.clear();
             bare.cut = Replay::Cut::none;
             bare.cut_step = 0;
             bare.keys.clear();
             bare.speed = 0;
             return bare;
         }()}) {
        Replay read;
        std::vector<KeyEvent> events;
        std::string error;
        ASSERT_TRUE(parse_replay(replay_text(written), read, events, error)) << error << "\n" << replay_text(written);
        EXPECT_EQ(read.program, written.program);
        EXPECT_EQ(read.version, written.version);
        EXPECT_EQ(read.speed, written.speed);
        EXPECT_EQ(read.bindings_name, written.bindings_name);
        EXPECT_EQ(read.bindings, written.bindings);
        EXPECT_EQ(read.cut, written.cut);
        EXPECT_EQ(read.cut_step, written.cut_step);
        EXPECT_EQ(read.keys, written.keys);
        // The sample's keys have four lines, but the first is a # comment, so only three become
        // events.
        EXPECT_EQ(events.size(), written.keys.empty() ? 0u : 3u);
    }
}

TEST(ReplayFile, ABadTextIsRefusedWithALineThatSaysWhy) {
    const std::string good = replay_text(sample());
    const std::string head_end = "keys\n";
    const std::string head = good.substr(0, good.find(head_end) + head_end.size());
    // Replaces the first occurrence of from, which must be in the good text: otherwise find gives
    // npos and replace throws std::out_of_range.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* what;
        std::string text;
        const char* said;
    } cases[] = {
        {"empty", "", "empty"},
        {"a key script", "100 down Space\n", "not a replay"},
        {"another format", with("zorvane-replay 1", "zorvane-replay 2"), "format \"2\""},
        {"cut in its head", good.substr(0, good.find("speed")), "cut short"},
        {"no program", with("program zorvane\n", ""), "names no program"},
        {"an unknown head line", with("speed 70", "colour 70"), "line 4: unexpected \"colour 70\""},
        {"a speed out of range", with("speed 70", "speed 1e9"), "bad speed"},
        {"bindings in a folder", with("bindings zorvane.kbd", "bindings ../zorvane.kbd"), "bad bindings"},
        {"bindings not hex", with("111e201f", "111e201g"), "bad bindings"},
        {"bindings too long", with("111e201f", std::string(2 * most_replay_bindings_bytes, 'a')), "bad bindings"},
        {"a cut at no step", with("cut wait 6004", "cut wait 0"), "bad cut"},
        {"a cut neither in a pump nor a wait", with("cut wait 6004", "cut copy 6004"), "bad cut"},
        {"keys cut in a line", good.substr(0, good.rfind(" up D")) + " up", "keys, line 11: missing key after up"},
        {"a bad key", with("#7 down D", "#7 down Dee"), "keys, line 10: unknown key \"Dee\""},
        {"keys out of order", with("#7 down D", "#7 down D\n#6 up D"), "out of order"},
        {"larger than a replay may be", head + std::string(most_replay_bytes, '#'), "larger than"},
        {"a blank line in its head", with("speed", "\nspeed"), "line 4: unexpected \"\""},
        {"a head of a megabyte", with("version 1.0.0", "version " + std::string(1 << 20, '9')), "head runs past"},
    };
    for (const auto& c : cases) {
        Replay read;
        std::vector<KeyEvent> events;
        std::string error;
        EXPECT_FALSE(parse_replay(c.text, read, events, error)) << c.what;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(events.empty()) << c.what;
    }
}

TEST(ReplayFile, PlaysOnlyWhereTheProgramAndItsVersionAreTheRecordingOnes) {
    const Replay r = sample();
    std::string error;
    EXPECT_TRUE(replay_plays_here(r, "zorvane", "1.0.0", error)) << error;
    // Each refusal changes one thing, here the program and below the version, so each message can
    // be tied to its cause.
    EXPECT_FALSE(replay_plays_here(r, "zrvsetup", "1.0.0", error));
    EXPECT_NE(error.find("not of zrvsetup"), std::string::npos) << error;
    EXPECT_FALSE(replay_plays_here(r, "zorvane", "1.1.0", error));
    EXPECT_NE(error.find("made by zorvane \"1.0.0\"; this is 1.1.0"), std::string::npos) << error;
}

}  // namespace
}  // namespace host
