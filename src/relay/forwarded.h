// Who the client is when a proxy stands between: read from the forwarding header only when the
// connection comes from a proxy the operator trusts, and then the right-most entry that is not
// one of those proxies, since every entry left of the nearest trusted proxy's may be the client's
// own invention.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "relay/address.h"

namespace relay {

enum class ForwardedHeader { x_forwarded_for, forwarded };

// The entries of the header's values in order, one value per header line as it came: each entry
// as written, its port and brackets and quotes taken off ("for=" only, for Forwarded). An entry
// that names no address (Forwarded's "unknown", an obfuscated "_name", a pair without "for=")
// stays, as text that parses as no address.
std::vector<std::string> forwarded_entries(ForwardedHeader kind, const std::vector<std::string_view>& values);

// The client: `peer` itself unless it is trusted; else the right-most entry that is not trusted;
// `peer` again when that entry names no address, or when there is none.
IpAddress client_address(const IpAddress& peer, const std::vector<Prefix>& trusted, ForwardedHeader kind,
                         const std::vector<std::string_view>& values);

}  // namespace relay
