/*
 * Sorts one request head into a Route by a chain of early returns, so the order of the tests
 * decides which answer wins. The client is settled first and stands in every result, refusals
 * included.
 */
#include "relay/request_route.h"

#include "relay/origin.h"
#include "relay/upgrade_target.h"

namespace relay {

Route route(const RequestHead& head, const RouteOptions& options) {
    Route r;
    r.client = client_address(head.peer, options.trusted_proxies, options.forwarded_header, head.forwarded);
    r.proxied = !(r.client == head.peer);
    const std::string_view path = path_of(head.target.substr(0, head.target.find('#')));
    using K = Route::Kind;
    if (head.upgrade) {
        // The path is tested before the origin, so a foreign page asking for a wrong path gets
        // no_such_path, not other_origin.
        if (options.metrics_listener || path != relay_path) return r.kind = K::no_such_path, r;
        if (!origin_allowed(head.origin, head.host, options.allowed_origins)) return r.kind = K::other_origin, r;
        return r.kind = K::upgrade, r;
    }
    if (head.method != "GET" && head.method != "HEAD") return r.kind = K::method_not_allowed, r;
    if (path == healthz_path) return r.kind = K::healthz, r;
    const std::string_view target = head.target.substr(0, head.target.find('#'));
    // The whole query must match: anything added after anyone_query falls through to the site.
    if (!options.metrics_listener && path == relay_path && target.substr(path.size()) == "?" + std::string(anyone_query))
        return r.kind = K::waiting_count, r;
    if (options.metrics_listener) return r.kind = path == metrics_path ? K::metrics : K::no_such_path, r;
    return r.kind = K::site, r;
}

}  // namespace relay
