// The key setup program's capture fed arbitrary byte streams at arbitrary moments: more than
// ten breaks, breaks and makes while no prompt waits, prefixes, bytes in the middle of its
// delays.
//
// Input, read as the program runs: at each bus point a control byte whose low two bits say how
// many of the following bytes the keyboard sends there (0 to 3); at each wait a byte that says
// how many milliseconds pass (255: a delay runs out). Once the input is used up delays run out
// and an open wait ends the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_input.h"
#include "kb/bindings.h"
#include "pc/host_link.h"
#include "scratch_folder.h"
#include "setup/zrvsetup.h"

namespace {

constexpr int64_t ms_ns = 1000000;
constexpr const char* folder = "fuzz-setup";

struct KeyboardAndClock : pc::Host {
    FuzzInput in;
    explicit KeyboardAndClock(FuzzInput input) : in(input) {}

    void pump(const pc::BusPoint&, pc::KeySink& keys) override {
        if (in.empty()) return;
        const uint8_t control = in.byte();
        for (int n = control & 3; n > 0 && !in.empty(); --n) keys.key_byte(in.byte());
    }
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override {
        if (kind == pc::WaitKind::input) {
            if (in.empty()) throw pc::RunEnd{0, "input used up"};
            return at.time_ns + in.byte() * ms_ns;
        }
        const uint8_t step = in.empty() ? 255 : in.byte();
        if (step == 255 || until_ns - at.time_ns <= step * ms_ns) return until_ns > at.time_ns ? until_ns : at.time_ns;
        return at.time_ns + step * ms_ns;
    }
    void copied(const pc::ScreenView&, const pc::BusPoint&) override {}
    void finished(const pc::ScreenView&) override {}
    void diagnostic(const std::string&) override {}
};

// A file the program wrote must hold the ten codes it caught, in order.
void check_saved_keys() {
    std::FILE* f = std::fopen(scratch_file(folder, kb::bindings_file).c_str(), "rb");
    if (!f) __builtin_trap();
    unsigned char saved[kb::slots + 1];
    const std::size_t n = std::fread(saved, 1, sizeof saved, f);
    std::fclose(f);
    if (n != kb::slots) __builtin_trap();
    for (int i = 0; i < kb::slots; ++i)
        if (saved[i] != zrvsetup::keys[i]) __builtin_trap();
}

}  // namespace

// The program writes its bindings to its drive: a folder of the target's own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch_folder(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::remove(scratch_file(folder, kb::bindings_file).c_str());
    KeyboardAndClock host(FuzzInput(data, size));
    std::string ended;
    const int status = pc::run(host, scratch_settings(folder), zrvsetup::zrvsetup_main, &ended);
    if (status == 0 && ended.empty()) check_saved_keys();
    return 0;
}
