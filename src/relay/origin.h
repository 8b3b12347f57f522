// Which pages may open a room: a WebSocket upgrade from a browser says its page's origin, and a
// page of another site must not play on this relay's rooms in its visitors' names. A client that
// says none is a program (the desktop game), which no other site can drive.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relay {

// `origin` is the request's Origin (nothing when it has none), `host` its Host. The relay's own
// origin is http:// or https:// with the Host's name and port (the scheme's port when Host has
// none). `allowed` are the other origins an operator named ("https://play.example.org", or "*"
// for any), matched without regard to case.
bool origin_allowed(const std::optional<std::string_view>& origin, std::string_view host,
                    const std::vector<std::string>& allowed);

}  // namespace relay
