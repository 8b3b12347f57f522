// The port a machine started with --host 0 waits on, as it says on its standard error.
#pragma once

#include <string>

namespace support {

// 0 while the line has not come.
inline int waiting_port(const std::string& err) {
    const std::string mark = "waiting for the other machine on port ";
    const auto at = err.find(mark);
    if (at == std::string::npos) return 0;
    int port = 0;
    for (std::size_t i = at + mark.size(); i < err.size() && err[i] >= '0' && err[i] <= '9'; ++i) port = port * 10 + (err[i] - '0');
    return port;
}

}  // namespace support
