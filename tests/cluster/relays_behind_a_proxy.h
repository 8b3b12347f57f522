// Three relays, labelled r1, r2 and r3, behind HAProxy run with the configuration the project
// ships (packaging/haproxy/zorvane-relays.cfg), all on 127.0.0.1: the relays on ports the system
// chose, the proxy on a port found free just before. HAProxy logs to its standard output, one
// line for each request with the backend and relay that served it, and the relays' health as it
// sees it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "relay_program/relay_harness.h"
#include "support/folder.h"
#include "support/process.h"
#include "support/prometheus_text.h"
#include "support/run_folder.h"

namespace cluster_test {

using relay_test::Clock;

// Debian puts haproxy in /usr/sbin, which a user's PATH may not hold.
inline std::string haproxy_program() {
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin"}) {
        const std::string path = std::string(dir) + "/haproxy";
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

inline std::uint16_t free_port() {
    relay_test::asio::io_context io;
    relay_test::tcp::acceptor a(io, relay_test::tcp::endpoint(relay_test::asio::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
}

class RelaysBehindAProxy {
public:
    static constexpr std::array<const char*, 3> labels = {"r1", "r2", "r3"};

    // `relay_options` go to each relay after its label and its trust in the proxy.
    explicit RelaysBehindAProxy(const std::vector<std::string>& relay_options = {}) : folder_("cluster-proxy", false) {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            std::vector<std::string> options = {"--shard", labels[i], "--trusted-proxy", "127.0.0.1", "--metrics", "0"};
            options.insert(options.end(), relay_options.begin(), relay_options.end());
            relays_[i] = std::make_unique<relay_test::Relay>(options, std::string("cluster-") + labels[i]);
        }
        // The port may be taken between finding it free and HAProxy binding it: then another.
        for (int attempt = 0; attempt < 5 && port == 0; ++attempt) {
            const std::uint16_t p = free_port();
            std::vector<std::pair<std::string, std::string>> env = {
                {"ZRV_LISTEN", "127.0.0.1:" + std::to_string(p)}, {"ZRV_PROXY_LOG", "stdout"}, {"ZRV_PROXY_MAXCONN", "100"}};
            for (std::size_t i = 0; i < labels.size(); ++i)
                env.push_back({"ZRV_RELAY_R" + std::to_string(i + 1),
                               "127.0.0.1:" + std::to_string(relays_[i]->port)});
            out_ = folder_.path / ("proxy-" + std::to_string(attempt) + ".out");
            proxy_ = std::make_unique<support::Process>(
                std::vector<std::string>{haproxy_program(), "-db", "-f", ZRV_SOURCE_DIR "/packaging/haproxy/zorvane-relays.cfg"},
                folder_.path, out_, folder_.path / ("proxy-" + std::to_string(attempt) + ".err"), env);
            const auto end = Clock::now() + std::chrono::seconds(10);
            while (Clock::now() < end && proxy_->running()) {
                // Only our proxy logs it: another program may have taken the port meanwhile.
                if (relay_test::fetch(p, "/healthz").body() == "ok") {
                    if (!served("/healthz", 0, 5).empty()) port = p;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        EXPECT_NE(port, 0) << "HAProxy did not answer: " << (proxy_ ? proxy_->err() : "");
    }

    std::uint16_t port = 0;
    std::string link() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    relay_test::Relay& relay(const std::string& label) { return *relays_[index(label)]; }

    // A relay's own count, from its /metrics ("zorvane_relay_rooms{state=\"paired\"}").
    std::optional<double> metric(const std::string& label, const std::string& series) {
        const auto res = relay_test::fetch(relay(label).metrics_port, "/metrics");
        return support::parse_prometheus(res.body()).value(series);
    }

    std::string log() const { return support::read_file(out_); }

    // The first of HAProxy's log lines past `since` bytes of its log that matches, waited for at
    // most `seconds`; "" if none came.
    std::string wait_for_log(const std::regex& line, std::size_t since = 0, double seconds = 20) const {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        do {
            std::smatch found;
            const std::string all = log();
            const std::string text = since < all.size() ? all.substr(since) : "";
            if (std::regex_search(text, found, line)) return found.str();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (Clock::now() < end);
        return "";
    }

    // Who served the request for `target` logged past `since`: "backend/relay", from its log line.
    std::string served(const std::string& target, std::size_t since, double seconds = 20) const {
        const std::string line = wait_for_log(
            std::regex(" (\\S+/\\S+) \\S+ [0-9]+ .*\"GET " + escaped(target) + " HTTP/1\\.1\""), since, seconds);
        return line.empty() ? "" : line.substr(1, line.find(' ', 1) - 1);
    }

    // Waits until HAProxy's health checks have seen the relay go.
    bool wait_until_down(const std::string& label, double seconds = 20) const {
        return !wait_for_log(std::regex("Server relays/" + label + " is DOWN"), 0, seconds).empty();
    }

private:
    static std::size_t index(const std::string& label) {
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (label == labels[i]) return i;
        ADD_FAILURE() << "no relay is labelled " << label;
        return 0;
    }
    static std::string escaped(const std::string& text) {
        static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
        return std::regex_replace(text, special, R"(\$&)");
    }

    support::Folder folder_;
    std::array<std::unique_ptr<relay_test::Relay>, 3> relays_;
    support::fs::path out_;
    std::unique_ptr<support::Process> proxy_;
};

// The label of a room's name ("r2" of "r2-k7m3pqzx9ab4"), from a link or a relay's "room NAME".
inline std::string label_of(const std::string& room) {
    const auto name = room.substr(room.find_last_of("= ") + 1);
    return name.substr(0, name.find('-'));
}

}  // namespace cluster_test
