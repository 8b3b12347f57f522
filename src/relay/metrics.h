// What an operator's Prometheus reads at /metrics, in its text format (version 0.0.4), written
// out here by hand: the server keeps the counts, this says them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace relay {

struct Metrics {
    // Now.
    std::size_t rooms_waiting = 0, rooms_paired = 0;
    std::size_t waiting_for_anyone = 0;
    std::size_t connections_loose = 0, connections_in_rooms = 0;
    std::size_t watchers = 0;    // spectators, of the connections in rooms
    std::size_t kept_bytes = 0;  // what the rooms keep for spectators
    // Since the start.
    std::map<std::uint16_t, std::uint64_t> closes;           // WebSocket close frames sent, by code
    std::map<std::string, std::uint64_t, std::less<>> refused;  // turned away before a WebSocket, by why
    std::uint64_t bytes_passed = 0;                          // binary message bytes passed on
    std::uint64_t rooms_made = 0;
    std::size_t send_queue_high_water = 0;                   // the most that waited for one client
};

// Why a connection is turned away before it is a WebSocket: the label /metrics counts it under.
namespace refusal {
inline constexpr std::string_view pool_full = "pool_full";              // --max-loose, or closed to make room
inline constexpr std::string_view address_full = "address_full";        // loose from one address or prefix
inline constexpr std::string_view origin = "origin";                    // another site's page
inline constexpr std::string_view head_too_large = "head_too_large";    // 431
inline constexpr std::string_view no_descriptors = "no_descriptors";    // out of files: accept failed, or closed to make room
}  // namespace refusal

std::string metrics_text(const Metrics& m);

}  // namespace relay
