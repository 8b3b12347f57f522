// The programs' data files of any length and content: zorvane.kbd, title.raw and cube.raw.
//
// Input: the first byte picks the file (its low seven bits modulo 3: the bindings, the title
// picture, the cube's pictures) and, with its top bit, that there is no such file at all. For
// cube.raw three picture numbers follow, two bytes each, low byte first. The rest is the file,
// written to the machine's drive and read as the program reads it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_input.h"
#include "game/game.h"
#include "game/title.h"
#include "intro/zrvintro.h"
#include "kb/bindings.h"
#include "pc/host_link.h"
#include "pc/machine.h"
#include "scratch_folder.h"

namespace {

constexpr const char* folder = "fuzz-data-files";

struct Quiet : pc::Host {
    void pump(const pc::BusPoint&, pc::KeySink&) override {}
    int64_t wait(pc::WaitKind kind, const pc::BusPoint& at, int64_t until_ns) override {
        if (kind == pc::WaitKind::input) throw pc::RunEnd{0, ""};
        return until_ns > at.time_ns ? until_ns : at.time_ns;
    }
    void copied(const pc::ScreenView&, const pc::BusPoint&) override {}
    void finished(const pc::ScreenView&) override {}
    void diagnostic(const std::string&) override {}
};

void write_file(const char* name, const uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(scratch_file(folder, name).c_str(), "wb");
    if (!f) __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) __builtin_trap();
    std::fclose(f);
}

int16_t picture_number(FuzzInput& in) {
    const uint8_t low = in.byte();
    return static_cast<int16_t>(static_cast<uint16_t>(low | in.byte() << 8));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch_folder(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const uint8_t selector = in.byte();
    const int which = (selector & 0x7F) % 3;
    const bool present = (selector & 0x80) == 0;
    int16_t pictures[3] = {};
    if (which == 2)
        for (int16_t& p : pictures) p = picture_number(in);
    static const char* const names[] = {kb::bindings_file, "title.raw", "cube.raw"};
    if (present)
        write_file(names[which], in.rest(), in.left());
    else
        std::remove(scratch_file(folder, names[which]).c_str());

    Quiet host;
    pc::power_on(host, scratch_settings(folder));
    switch (which) {
    case 0:
        zorvane::readsetup();
        break;
    case 1:
        if (zorvane::openingscreen() != (present ? 1 : 0)) __builtin_trap();
        break;
    default:
        for (int16_t p : pictures) zrvintro::readpics(zrvintro::sides, p);
        break;
    }
    // Every file the program opened, it closed again.
    for (int h : pc::machine().handles)
        if (h >= 0) __builtin_trap();
    pc::power_off();
    return 0;
}
