// Files without an end, and a disk without room: each is one clear line and a failing status,
// soon, whatever the file or the disk does.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace {

using scenario::Folder;

TEST(EndlessInput, AKeyScriptWithoutAnEndIsRefusedAtItsBound) {
    Folder f("endless-input");
    const auto r = scenario::run(f, "zorvane", {"--headless", "--input", "/dev/zero", "--until", "#1"}, "timeout 60");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zorvane: key script \"/dev/zero\" is larger than 4 MiB, the most a key script may hold\n");
}

// A recording is written as the run goes, and a full disk takes it without a word until the
// last of it goes out: the end must look, as it does for the screen and the text.
TEST(FullDisk, ARecordingThatCannotBeWrittenFailsTheRun) {
    Folder f("full-disk");
    f.write("keys.txt", "0 down W\n0 up W\n");
    for (const char* program : {"zorvane", "zrvintro"}) {
        const auto r = scenario::run(f, program, {"--headless", "--input", "keys.txt", "--until", "#1", "--record", "/dev/full"});
        EXPECT_EQ(r.status, 1) << program;
        EXPECT_EQ(r.err, std::string(program) + ": cannot write \"/dev/full\": No space left on device\n") << program;
    }
    const auto r = scenario::run(f, "zorvane", {"--headless", "--input", "keys.txt", "--until", "#1", "--record",
                                                "/dev/full", "--text-out", "/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zorvane: cannot write \"/dev/full\": No space left on device\n"
                     "zorvane: cannot write \"/dev/full\": No space left on device\n");
}

}  // namespace
