#include "host/pad_layout.h"

#include <filesystem>
#include <fstream>

namespace host {

SetOneKey bound_key(uint8_t code) {
    if (code == 0 || code >= 0x80) return SetOneKey{0, false};
    constexpr uint8_t first_cursor_key = 0x47, last_cursor_key = 0x53;  // Home to Delete
    if (code >= first_cursor_key && code <= last_cursor_key && !key_name(code, true).empty())
        return SetOneKey{code, true};
    return SetOneKey{code, false};
}

PadKeyMap pad_key_map(const PadLayout& layout, const pc::Drive& drive) {
    PadKeyMap keys;
    keys.start = layout.start;
    keys.back = layout.back;
    if (!layout.bindings_file) return keys;
    const std::string path = pc::path_for_reading(drive, layout.bindings_file);
    // The offsets are small: what lies beyond them is never read.
    std::array<char, 256> bytes{};
    std::size_t size = 0;
    // Only a file is read: a named pipe of that name would keep the program from ever starting.
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(path, ec))
        if (std::ifstream file{path, std::ios::binary}; file) {
            file.read(bytes.data(), bytes.size());
            size = static_cast<std::size_t>(file.gcount());
        }
    auto at = [&](int offset) {
        if (offset < 0 || static_cast<std::size_t>(offset) >= size) return SetOneKey{0, false};
        return bound_key(static_cast<uint8_t>(bytes[static_cast<std::size_t>(offset)]));
    };
    for (std::size_t p = 0; p < keys.players.size(); ++p) {
        const PadLayout::Player& slots = layout.players[p];
        keys.players[p] = {at(slots.turn_left), at(slots.turn_right), at(slots.fire), at(slots.charge), at(slots.turbo)};
    }
    return keys;
}

}  // namespace host
