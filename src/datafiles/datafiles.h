// What the programs tell the player about their data files where the programs' own rules say
// nothing: one line each on standard error, so that a black picture or ships that do not move
// come with a reason. Looking never changes what a program then does with the file.
#pragma once

#include <cstdint>
#include <string>

namespace datafiles {

enum class Found { file, missing, folder, other };  // other: a named pipe, a device, ...

struct Look {
    Found found;
    int32_t size;  // bytes, when found is file (-1 when it cannot be told)
};

// Looks at a file of the drive without reading it.
Look look_at(const char* name);

// The folder the programs' files are looked for in, as the player knows it.
std::string current_folder();

// "<program>: <line>" on the program's standard error.
void tell(const char* program, const std::string& line);

// "title.raw is missing in <folder>", "title.raw in <folder> is a folder, not a file", "title.raw
// in <folder> is not a file (a named pipe or a device)", or
// "title.raw has 9 bytes, not 64000": the first half of a line about a file of the wrong kind
// or size; empty when the file is there with `expected` bytes.
std::string trouble(const char* name, const Look& look, int32_t expected);

}  // namespace datafiles
