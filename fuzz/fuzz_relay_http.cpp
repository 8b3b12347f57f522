// The relay's HTTP request path from raw bytes, as the server takes them: Beast's parser with
// the relay's bounds reads request heads one after another (keep-alive) from what a connection
// could send, and each head goes where the relay would send it (request_route.h): the site file
// it names, the upgrade it asks for, the client a forwarding header names. The first byte picks
// the connection's peer (a trusted proxy, a trusted network, a stranger, an IPv6 stranger), the
// second which forwarding header the proxies set; the rest is the connection's bytes, in reads
// whose sizes come from the bytes themselves.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "relay/address.h"
#include "relay/origin.h"
#include "relay/request_route.h"
#include "relay/site.h"
#include "relay/upgrade_target.h"

namespace {

void check(bool holds) {
    if (!holds) __builtin_trap();
}

namespace http = boost::beast::http;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    static const char* const peers[] = {"127.0.0.1", "10.9.8.7", "198.51.100.1", "2001:db8::1"};
    const relay::IpAddress peer = *relay::parse_ip(peers[in.byte() % 4]);
    relay::RouteOptions options;
    options.trusted_proxies = {*relay::parse_prefix("127.0.0.1"), *relay::parse_prefix("10.0.0.0/8")};
    options.forwarded_header = in.byte() % 2 ? relay::ForwardedHeader::forwarded : relay::ForwardedHeader::x_forwarded_for;
    options.allowed_origins = {"https://friends.example"};
    const bool peer_trusted = options.trusted_proxies[0].contains(peer) || options.trusted_proxies[1].contains(peer);

    const std::string bytes(reinterpret_cast<const char*>(in.rest()), in.left());
    std::size_t at = 0;
    boost::beast::flat_buffer buffer(16384);
    for (int requests = 0; requests < 16 && at <= bytes.size(); ++requests) {
        http::request_parser<http::empty_body> parser;
        parser.header_limit(8192);
        parser.body_limit(0);
        parser.eager(false);
        boost::system::error_code ec;
        // Fed as reads of the connection, as much as the buffer holds at once.
        while (!parser.is_header_done() && !ec) {
            if (buffer.size() == 0) {
                if (at >= bytes.size()) break;
                const std::size_t n = std::min<std::size_t>(1 + static_cast<unsigned char>(bytes[at]) * 7,
                                                            std::min(buffer.max_size(), bytes.size() - at));
                auto space = buffer.prepare(n);
                std::memcpy(space.data(), bytes.data() + at, n);
                buffer.commit(n);
                at += n;
            }
            const std::size_t used = parser.put(buffer.data(), ec);
            buffer.consume(used);
            if (ec == http::error::need_more) {
                ec = {};
                if (at >= bytes.size()) break;
                if (buffer.size() >= buffer.max_size()) break;
                const std::size_t n = std::min<std::size_t>(64, bytes.size() - at);
                auto space = buffer.prepare(n);
                std::memcpy(space.data(), bytes.data() + at, n);
                buffer.commit(n);
                at += n;
            }
        }
        if (ec || !parser.is_header_done()) break;
        const http::request<http::empty_body> req = parser.release();

        relay::RequestHead head;
        head.method = req.method_string();
        head.target = req.target();
        head.upgrade = boost::beast::websocket::is_upgrade(req);
        if (const auto o = req.find(http::field::origin); o != req.end()) head.origin = o->value();
        head.host = req[http::field::host];
        const char* name = options.forwarded_header == relay::ForwardedHeader::forwarded ? "Forwarded" : "X-Forwarded-For";
        for (auto [it, end] = req.equal_range(name); it != end; ++it) head.forwarded.push_back(it->value());
        head.peer = peer;
        for (const bool metrics : {false, true}) {
            options.metrics_listener = metrics;
            const relay::Route r = relay::route(head, options);
            using K = relay::Route::Kind;
            // A stranger's headers never change who it is.
            if (!peer_trusted) check(r.client == peer && !r.proxied);
            check(r.proxied == !(r.client == peer));
            const auto keys = relay::prefix_keys(r.client);
            check(keys.size() == (r.client.v6 ? 3u : 2u));
            if (r.kind == K::upgrade) {
                check(!metrics && head.upgrade);
                // A fragment is no part of the path, even sent where it never belongs, before
                // the query: "/relay#?room=..." is /relay with no query, a protocol error.
                check(relay::path_of(head.target.substr(0, head.target.find('#'))) == relay::relay_path);
                check(relay::origin_allowed(head.origin, head.host, options.allowed_origins));
                (void)relay::read_target(head.target);
            }
            if (r.kind == K::metrics) check(metrics);
            if (r.kind == K::site) {
                check(!metrics && (head.method == "GET" || head.method == "HEAD"));
                if (const auto path = relay::site_relative(head.target)) {
                    check(path->find("/.") == std::string::npos);
                    check(!path->empty() && path->front() != '/' && path->front() != '.');
                }
            }
        }
        if (!req.keep_alive()) break;
    }
    return 0;
}
