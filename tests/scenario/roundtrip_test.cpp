#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/panel.h"
#include "support/png_read.h"
#include "support/run_program.h"

namespace {

using scenario::Folder;

TEST(RoundTrip, KeysWrittenBySetupSteerTheShips) {
    Folder f("roundtrip");
    // Player 1: T turbo, F left, H right, G charge, Q fire; player 2 on the keypad.
    const std::vector<std::string> keys = {"T", "F", "H", "G", "Q", "Kp8", "Kp4", "Kp6", "Kp5", "Kp0"};
    std::ostringstream setup;
    int t = 1000;
    for (const auto& k : keys) {
        setup << t << " down " << k << "\n" << t + 100 << " up " << k << "\n";
        t += 1000;
    }
    f.write("setup.txt", setup.str());
    const auto s = scenario::run(f, "zrvsetup", {"--headless", "--input", (f / "setup.txt").string()});
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(f.read("zorvane.kbd"), std::string("\x14\x21\x23\x22\x10\x48\x4b\x4d\x4c\x52", 10));

    // A match: A (the old left key) held first, then F (the new one) for player 1, Kp6 for player 2.
    f.write("game.txt",
            "1500 down Space\n1600 up Space\n#10 down A\n#40 up A\n#50 down F\n#50 down Kp6\n#80 up F\n#80 up Kp6\n");
    const auto g = scenario::run(f, "zorvane", {"--headless", "--input", (f / "game.txt").string(), "--until", "#90",
                                                "--shots", (f / "shots").string(), "--shot-at", "#2,#45,#85"});
    ASSERT_EQ(g.status, 0) << g.err;
    Shot first, after_old_key, after_new_key;
    ASSERT_TRUE(read_png((f / "shots/frame-000002.png").string(), first));
    ASSERT_TRUE(read_png((f / "shots/frame-000045.png").string(), after_old_key));
    ASSERT_TRUE(read_png((f / "shots/frame-000085.png").string(), after_new_key));
    EXPECT_EQ(icon(after_old_key, 20), icon(first, 20));  // A is no longer bound
    EXPECT_NE(icon(after_new_key, 20), icon(first, 20));  // F turned player 1's ship
    EXPECT_NE(icon(after_new_key, 120), icon(first, 120));  // Kp6 turned player 2's
}

}  // namespace
