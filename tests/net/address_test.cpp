/*
 * Checks how the text of a join target splits into host and port, and how a port given alone is
 * read. Both parsers report through a bool, an output value and an error string, and tables of
 * accepted and refused spellings drive them.
 */
#include "net/address.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(Address, WhatAJoinNames) {
    const struct {
        const char* text;
        const char* host;
        uint16_t port;
    } good[] = {
        {"127.0.0.1", "127.0.0.1", default_port}, {"127.0.0.1:7000", "127.0.0.1", 7000}, {"friend.example:65535", "friend.example", 65535},
        {"[::1]:7000", "::1", 7000},             {"[::1]", "::1", default_port},       {"::1", "::1", default_port},
    };
    for (const auto& g : good) {
        Address a;
        std::string error;
        ASSERT_TRUE(parse_address(g.text, a, error)) << g.text << ": " << error;
        EXPECT_EQ(a.host, g.host) << g.text;
        EXPECT_EQ(a.port, g.port) << g.text;
    }
    // A refusal must also fill error. host:65536 is one past what a uint16_t holds.
    for (const char* bad : {"", ":7000", "host:", "host:0", "host:65536", "host:7x", "[::1", "[::1]x", "[]:7000"}) {
        Address a;
        std::string error;
        EXPECT_FALSE(parse_address(bad, a, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(Address, WhereAHostWaits) {
    uint16_t port = 1;
    std::string error;
    EXPECT_TRUE(parse_port("", port, error));
    EXPECT_EQ(port, default_port);
    // Port 0 is accepted here, while parse_address refuses host:0.
    EXPECT_TRUE(parse_port("0", port, error));
    EXPECT_EQ(port, 0);
    EXPECT_FALSE(parse_port("65536", port, error));
    EXPECT_FALSE(parse_port("-1", port, error));
    EXPECT_FALSE(parse_port("123456", port, error));
}

}  // namespace
}  // namespace net
