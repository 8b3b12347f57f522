#include "net/notice_rows.h"

namespace net {

std::vector<std::string> notice_rows(const std::vector<std::string>& lines, std::size_t columns) {
    const std::string indent = "  ";
    const std::size_t width = columns > indent.size() ? columns - indent.size() : 1;
    std::vector<std::string> rows;
    for (const std::string& line : lines) {
        if (line.empty()) rows.emplace_back();
        for (std::size_t at = 0; at < line.size();) {
            std::size_t end = line.size();
            if (end - at > width) {
                // The last space that leaves the row's words whole; with none, a word longer than
                // a row goes on in the next.
                const std::size_t space = line.rfind(' ', at + width);
                const bool words_before = space != std::string::npos && space > at && line.find_first_not_of(' ', at) < space;
                end = words_before ? space : at + width;
                // A row that ended in a word's own hyphen would read as one put in to break it.
                if (!words_before && width > 1 && line[end - 1] == '-') --end;
            }
            std::string row = line.substr(at, end - at);
            row.erase(row.find_last_not_of(' ') + 1);
            rows.push_back(row.empty() ? row : indent + row);
            at = line.find_first_not_of(' ', end);
        }
    }
    return rows;
}

}  // namespace net
