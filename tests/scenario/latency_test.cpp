#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/panel.h"
#include "support/png_read.h"
#include "support/run_program.h"

namespace {

using scenario::Folder;

// A key handed in after screen copy N is seen by that frame's key step, which comes after the
// copy: the very next copy shows its effect.
TEST(Latency, AKeyShowsInTheNextFrame) {
    Folder f("latency");
    f.write("keys.txt", "1500 down Space\n1600 up Space\n#20 down A\n#20 down Left\n");
    const auto r = scenario::run(f, "zorvane", {"--headless", "--input", (f / "keys.txt").string(), "--until", "#22",
                                                "--shots", (f / "shots").string(), "--shot-at", "#19,#20,#21"});
    ASSERT_EQ(r.status, 0) << r.err;
    Shot before, at, after;
    ASSERT_TRUE(read_png((f / "shots/frame-000019.png").string(), before));
    ASSERT_TRUE(read_png((f / "shots/frame-000020.png").string(), at));
    ASSERT_TRUE(read_png((f / "shots/frame-000021.png").string(), after));
    for (int top : {20, 120}) {
        EXPECT_EQ(icon(at, top), icon(before, top));
        EXPECT_NE(icon(after, top), icon(at, top));
    }
    std::printf("input latency: a key handed in after copy 20 shows in copy 21, the next frame\n");
}

}  // namespace
