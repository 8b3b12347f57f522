// The fuzzer's bytes, taken front to back. Past the end every read gives 0 and `empty` says so,
// so a target never has to count before it reads.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzInput {
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    FuzzInput(const uint8_t* d, std::size_t n) : data(d), size(n) {}
    bool empty() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    std::size_t left() const { return at < size ? size - at : 0; }
    const uint8_t* rest() const { return data + (at < size ? at : size); }
};
