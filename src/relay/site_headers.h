// What every response of the site says to the browser about itself. The page is its own files
// only: scripts from the site with WebAssembly compiled (no inline script, no eval), its styles,
// the icon written into the page as a data: URL, and connections (its files, the relay's
// WebSocket, its round-trip probes) to its own origin. No other site may frame it, and its links
// (which name rooms) go to no other site as a referrer.
#pragma once

#include <string_view>

namespace relay {

inline constexpr std::string_view content_security_policy =
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; manifest-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
inline constexpr std::string_view referrer_policy = "no-referrer";

}  // namespace relay
