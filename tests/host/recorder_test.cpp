#include "host/recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/keyscript.h"

namespace host {
namespace {

using pc::BusKind;
using pc::BusPoint;

struct Handed {
    BusPoint at;
    uint8_t byte;
};

// Records bytes into a file of its own and reads back what was written.
class RecorderTest : public testing::Test {
protected:
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zrv-recorder-" + std::to_string(::getpid()) + ".txt");
    ~RecorderTest() override { std::filesystem::remove(path); }

    std::string record(const std::vector<Handed>& handed) {
        Recorder r;
        std::string error;
        EXPECT_TRUE(r.open(path.string(), &error)) << error;
        for (const Handed& h : handed) r.byte(h.at, h.byte);
        r.close();
        std::ifstream f(path);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    // The lines after the opening comment.
    std::string events_of(const std::string& text) {
        EXPECT_EQ(text.rfind("# ", 0), 0u) << text;
        return text.substr(text.find('\n') + 1);
    }
};

constexpr BusPoint copy(uint64_t n, int64_t ns = 0, uint64_t step = 0) { return {BusKind::copy, n, ns, step}; }
constexpr BusPoint wait(int64_t ns, uint64_t n = 0, uint64_t step = 0) { return {BusKind::wait, n, ns, step}; }
constexpr BusPoint halt(int64_t ns, uint64_t n = 0, uint64_t step = 0) { return {BusKind::halt, n, ns, step}; }
constexpr BusPoint console(int64_t ns, uint64_t n = 0, uint64_t step = 0) { return {BusKind::console, n, ns, step}; }

TEST_F(RecorderTest, WritesNamesWherePossibleAndRawBytesOtherwise) {
    const std::string text = record({
        {copy(3, 40'000'000), 0x1E},                    // after a copy: #N
        {copy(3, 40'000'000, 1), 0x9E},                 // a copy of less than the screen: neither moved on
        {wait(1'014'285'714), 0x9E},                    // exact nanoseconds
        {wait(1'500'000'000), 0xE0}, {wait(1'500'000'000), 0x48},  // one grey key
        {halt(1'500'000'001), 0xE0}, {halt(1'500'000'001), 0xC8},
        {wait(1'600'000'000), 0xE0}, {wait(1'600'100'000), 0x48},  // prefix alone, then Kp8
        {wait(1'700'000'000), 0xE0}, {wait(1'700'000'000), 0x2A},  // no extended LShift
        {wait(1'800'000'000), 0xE0}, {wait(1'800'000'000), 0xE0}, {wait(1'800'000'000), 0x50},
        {wait(1'900'000'000), 0xE1}, {wait(1'900'000'000), 0x1D}, {wait(1'900'000'000), 0x45},
        {wait(1'900'000'000), 0xC5}, {wait(1'900'000'000), 0x80}, {wait(1'900'000'000), 0x00},
        {halt(2'000'000'000, 0, 40), 0x1E},             // time moved on: milliseconds
        {halt(2'000'000'000, 0, 41), 0x9E},             // the next step at the same time
        {console(2'000'000'000, 0, 45), 0xE0}, {console(2'000'000'000, 0, 45), 0x48},
        {console(2'100'000'000, 0, 46), 0xE0},          // a prefix left at the end
    });
    EXPECT_EQ(events_of(text),
              "#3 down A\n"
              "@1 up A\n"
              "1014.285714 up A\n"
              "1500 down Up\n"
              "1500.000001 up Up\n"
              "1600 down 0xe0\n"
              "1600.1 down Kp8\n"
              "1700 down 0xe0\n"
              "1700 down LShift\n"
              "1800 down 0xe0\n"
              "1800 down Down\n"
              "1900 down 0xe1\n"
              "1900 down LCtrl\n"
              "1900 down NumLock\n"
              "1900 up NumLock\n"
              "1900 up 0x00\n"
              "1900 down 0x00\n"
              "2000 down A\n"
              "@41 up A\n"
              "@45 down Up\n"
              "2100 down 0xe0\n");
}

TEST_F(RecorderTest, WhatItWritesParsesBackToTheSameBytesAndStamps) {
    // Every byte value, at copies, at odd machine times and at steps that share the time of the
    // step before, with prefixes in between; each stamp names its bus point by what it can.
    std::vector<Handed> handed;
    std::vector<Stamp::Kind> kinds;
    int64_t time = 0;
    uint64_t copies = 0;
    for (int b = 0; b < 256; ++b) {
        const uint64_t step = static_cast<uint64_t>(b) + 1;
        BusPoint at = halt(time, copies, step);
        Stamp::Kind kind = Stamp::steps;
        if (b % 3 == 0) {
            at = copy(++copies, time, step), kind = Stamp::copies;
        } else if (b % 4 != 0) {
            time = int64_t{123'456'789'012} + b * 7'777'777;
            at = wait(time, copies, step), kind = Stamp::ms;
        }
        if (b % 5 == 0) {
            handed.push_back({at, 0xE0});
            kinds.push_back(kind);
        }
        handed.push_back({at, static_cast<uint8_t>(b)});
        kinds.push_back(kind);
    }
    const std::string text = record(handed);
    std::vector<KeyEvent> events;
    std::string error;
    ASSERT_TRUE(parse_key_script(text, events, error)) << error;
    std::size_t i = 0;
    for (const KeyEvent& e : events)
        for (uint8_t b : e.bytes) {
            ASSERT_LT(i, handed.size());
            const BusPoint& want = handed[i].at;
            EXPECT_EQ(b, handed[i].byte) << i;
            ASSERT_EQ(e.stamp.kind, kinds[i]) << i << ": line " << e.line;
            switch (e.stamp.kind) {
            case Stamp::copies: EXPECT_EQ(e.stamp.value, static_cast<double>(want.copies)) << i; break;
            case Stamp::steps: EXPECT_EQ(e.stamp.value, static_cast<double>(want.step)) << i; break;
            case Stamp::ms: EXPECT_EQ(std::llround(e.stamp.value * 1e6), want.time_ns) << i; break;
            }
            ++i;
        }
    EXPECT_EQ(i, handed.size());
}

TEST_F(RecorderTest, SaysWhyItCannotOpen) {
    Recorder r;
    std::string error;
    EXPECT_FALSE(r.open((path / "no" / "such.txt").string(), &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    r.byte(wait(0), 0x1E);  // harmless when nothing is open
}

}  // namespace
}  // namespace host
