/*
 * Turns a file's attributes and length into a Look, and a Look into half a sentence that callers
 * complete and pass to tell for standard error.
 */
#include "datafiles/datafiles.h"

#include "pc/pc.h"

namespace datafiles {

Look look_at(const char* name) {
    const int16_t attributes = pc::dos_get_attributes(name);
    // Must come before the bit tests: a negative value such as -1 has every bit set and would pass
    // for a folder.
    if (attributes < 0) return {Found::missing, -1};
    if (attributes & pc::attribute_folder) return {Found::folder, -1};
    if (attributes & pc::attribute_device) return {Found::other, -1};
    const int16_t file = pc::dos_open(name, pc::access_read_only);
    // A file that exists but cannot be opened also counts as missing.
    if (file < 0) return {Found::missing, -1};
    // Seeking 0 bytes from the end returns the length, so nothing is read.
    const int32_t size = pc::dos_seek(file, 0, 2);
    pc::dos_close(file);
    return {Found::file, size};
}

std::string current_folder() {
    char folder[4096];
    return pc::dos_getcwd(folder, sizeof folder) ? folder : "the current folder";
}

void tell(const char* program, const std::string& line) {
    const std::string text = std::string(program) + ": " + line + "\n";
    pc::dos_write(pc::dos_stderr, text.data(), static_cast<uint16_t>(text.size()));
}

std::string trouble(const char* name, const Look& look, int32_t expected) {
    switch (look.found) {
    case Found::missing: return std::string(name) + " is missing in " + current_folder();
    case Found::folder: return std::string(name) + " in " + current_folder() + " is a folder, not a file";
    case Found::other: return std::string(name) + " in " + current_folder() + " is not a file (a named pipe or a device)";
    case Found::file: break;
    }
    // A negative size is unknown, so it brings no complaint; 9 against 64000 does.
    if (look.size == expected || look.size < 0) return "";
    return std::string(name) + " has " + std::to_string(look.size) + " bytes, not " + std::to_string(expected);
}

}  // namespace datafiles
