// Long headless matches of the real zorvane under a random key script: a million frames of
// turning, turbo, charging, firing and new matches must pass without a crash or a sanitizer
// report, and the view must still hold both ships when they have flown far apart.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/png_read.h"
#include "support/run_program.h"

namespace {

using scenario::Folder;

constexpr uint64_t soak_frames = 1000000;
constexpr uint32_t seed = 20240611;

// The run folder's default bindings: player 1 on W A D S and left Shift, player 2 on the cursor
// keys and right Shift. Space starts a match from the title screen.
const char* const playing_keys[] = {"W", "A", "D", "S", "LShift", "Up", "Left", "Right", "Down", "RShift", "Space"};
constexpr int key_count = sizeof playing_keys / sizeof playing_keys[0];

std::string event(uint64_t copy, bool down, const char* key) {
    return "#" + std::to_string(copy) + (down ? " down " : " up ") + key + "\n";
}

// Every few frames a key changes: pressed when it was up, released when it was down. Space,
// one key in eleven, restarts the match whenever a ship has been destroyed. The raw engine's
// output is used directly so the script is the same with every standard library.
std::string random_script(uint64_t last_copy) {
    std::mt19937 rng(seed);
    std::string script = "0 down Space\n10 up Space\n";
    bool held[key_count] = {};
    for (uint64_t copy = 2 + rng() % 12; copy < last_copy - 200; copy += 1 + rng() % 12) {
        const int k = static_cast<int>(rng() % key_count);
        held[k] = !held[k];
        script += event(copy, held[k], playing_keys[k]);
    }
    // Should the last ship have exploded just now, a match is running again before the end.
    script += event(last_copy - 150, true, "Space") + event(last_copy - 149, false, "Space");
    return script;
}

// Esc ends the match (or does nothing on the title screen) and Space starts a fresh one, with
// the ships at their places: player 1 heading right, player 2 left. A half turn each (64 steps
// of 2.8125 degrees) sends them away from each other, the turbos for a start.
std::string fly_apart(uint64_t from) {
    std::string s = event(from + 1, true, "Esc") + event(from + 2, false, "Esc") + event(from + 3, true, "Space") +
                    event(from + 4, false, "Space");
    const uint64_t turn = from + 20;
    s += event(turn, true, "A") + event(turn, true, "Left");
    s += event(turn + 64, false, "A") + event(turn + 64, false, "Left");
    s += event(turn + 70, true, "W") + event(turn + 70, true, "Up");
    s += event(turn + 71, false, "W") + event(turn + 71, false, "Up");
    return s;
}

struct Soak {
    Folder folder;
    explicit Soak(const std::string& name) : folder(name) {}

    // Runs the script until copy `last`, with a shot of that copy; the seconds it took.
    double run(const std::string& script, uint64_t last, bool quiet = false) {
        folder.write("keys.txt", script);
        const std::string until = "#" + std::to_string(last);
        const auto start = std::chrono::steady_clock::now();
        const scenario::Result r =
            scenario::run(folder, "zorvane",
                          {"--headless", "--speed", "max", "--input", (folder / "keys.txt").string(), "--until", until,
                           "--shots", (folder / "shots").string(), "--shot-at", until});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.status, 0) << r.err;
        // Nothing on standard error: no sanitizer report, and the script did not run dry early.
        EXPECT_EQ(r.err, "");
        if (!quiet)
            std::printf("%llu frames in %.1f s: %.0f frames/s\n", static_cast<unsigned long long>(last), seconds,
                        last / seconds);
        return seconds;
    }
    // The first frame of a match: player 1 heading right (0 degrees), player 2 left (180).
    Shot first_frame() {
        run("0 down Space\n10 up Space\n", 2, true);
        return shot(2);
    }
    Shot shot(uint64_t copy) const {
        char name[40];
        std::snprintf(name, sizeof name, "shots/frame-%06llu.png", static_cast<unsigned long long>(copy));
        Shot s;
        EXPECT_TRUE(read_png((folder / name).string(), s)) << name << " was not written: the run ended early";
        return s;
    }
};

TEST(Soak, AMillionFramesOfRandomPlay) {
    Soak soak("soak-random");
    soak.run(random_script(soak_frames), soak_frames);
    const Shot s = soak.shot(soak_frames);
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.height, 200);
}

// A ship's picture in the panel, turned to its heading: player 1's at the top, player 2's below.
std::vector<uint8_t> icon(const Shot& s, int player) {
    std::vector<uint8_t> pixels;
    const int top = player == 1 ? 20 : 120;
    for (int y = top; y < top + 60; ++y)
        for (int x = 220; x < 280; ++x) pixels.push_back(s.at(x, y));
    return pixels;
}

// Flying straight apart at 2 units a frame each (4 with the turbo, while its fuel lasts), the
// ships are more than 100,000 units apart after some 25,000 frames; 30,000 leave room for the
// turns and for the moment the new match starts. The camera then shows them 130 pixels apart
// about the arena's centre, each drawn as the single pixel at its picture's centre.
TEST(Soak, ShipsFarApartAreBothInView) {
    constexpr uint64_t apart_frames = 30000;
    Soak soak("soak-apart");
    const Shot first = soak.first_frame();
    ASSERT_EQ(first.width, 320);
    ASSERT_NE(icon(first, 1), icon(first, 2));
    soak.run(random_script(soak_frames) + fly_apart(soak_frames), soak_frames + apart_frames);
    const Shot s = soak.shot(soak_frames + apart_frames);
    ASSERT_EQ(s.width, 320);

    // The fresh match began and the half turns were whole: each now heads the way the other
    // started, so nothing but the flight apart can have moved them.
    EXPECT_EQ(icon(s, 1), icon(first, 2));
    EXPECT_EQ(icon(s, 2), icon(first, 1));

    struct Seen {
        int pixels = 0;
        int x = 0, y = 0;
    } left, right;
    int elsewhere = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            if (s.at(x, y) == 0) continue;
            Seen* ship = nullptr;
            if (x >= 30 && x <= 40 && y >= 95 && y <= 105) ship = &left;
            if (x >= 160 && x <= 170 && y >= 95 && y <= 105) ship = &right;
            if (!ship) {
                ++elsewhere;
                continue;
            }
            ++ship->pixels;
            ship->x = x;
            ship->y = y;
        }
    EXPECT_EQ(left.pixels, 1) << "player 1's ship, near (35, 100)";
    EXPECT_EQ(right.pixels, 1) << "player 2's ship, near (165, 100)";
    EXPECT_EQ(elsewhere, 0) << "nothing else in the arena";
    // Both whole: full strength bars (player 1's at the top, player 2's below) in their top colour.
    for (int by : {70, 170}) EXPECT_EQ(s.at(300, by - 49), 175) << "strength bar at " << by;
    std::printf("ships seen at (%d, %d) and (%d, %d)\n", left.x, left.y, right.x, right.y);
}

}  // namespace
