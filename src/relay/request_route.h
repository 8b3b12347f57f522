// What the relay does with one HTTP request once its head is read: which client it is from,
// and whether it is served from the site, answers a probe, becomes a room's WebSocket or is
// refused. Plain code over the head's parts, so that the fuzz target drives the whole request
// path (fuzz/fuzz_relay_http.cpp) as the server does, without a socket.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "relay/address.h"
#include "relay/forwarded.h"

namespace relay {

struct RequestHead {
    std::string_view method;  // as the request line has it
    std::string_view target;
    bool upgrade = false;     // a WebSocket upgrade
    std::optional<std::string_view> origin;
    std::string_view host;
    std::vector<std::string_view> forwarded;  // the values of the forwarding header the options name
    IpAddress peer;                            // the socket's
};

struct RouteOptions {
    std::vector<Prefix> trusted_proxies;
    ForwardedHeader forwarded_header = ForwardedHeader::x_forwarded_for;
    std::vector<std::string> allowed_origins;
    bool metrics_listener = false;  // the address of --metrics: /metrics and /healthz only
};

struct Route {
    enum class Kind {
        site,                // a file of the site (or the page that says there is none)
        healthz,             // "ok", for load balancers and the page
        metrics,             // the Prometheus text
        upgrade,             // a WebSocket for the rooms
        waiting_count,       // how many wait for a stranger: a GET of the relay path's "any"
        no_such_path,        // 404
        method_not_allowed,  // 405
        other_origin,        // 403: another site's page
    } kind = Kind::no_such_path;
    IpAddress client;  // whom the bounds count: the socket's address, or a trusted proxy's word
    bool proxied = false;  // the client is not the socket's own address
};

inline constexpr std::string_view healthz_path = "/healthz";
inline constexpr std::string_view metrics_path = "/metrics";

Route route(const RequestHead& head, const RouteOptions& options);

}  // namespace relay
