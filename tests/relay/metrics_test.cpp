// The relay's /metrics text as Prometheus reads it, and the bounds an operator or a test sets.
#include <gtest/gtest.h>

#include "relay/bounds.h"
#include "relay/metrics.h"
#include "support/prometheus_text.h"

namespace {

using namespace relay;

TEST(Metrics, TheTextParsesAndSaysEachCount) {
    Metrics m;
    m.rooms_waiting = 3;
    m.rooms_paired = 2;
    m.waiting_for_anyone = 1;
    m.connections_loose = 7;
    m.connections_in_rooms = 7;
    // Only two codes are counted, yet 4001 and 4010 are expected below with 0: a code's series is
    // present before its first close. The refusal reasons behave alike, with pool_full at 0.
    m.closes[4004] = 11;
    m.closes[4009] = 1;
    m.refused[std::string(refusal::origin)] = 5;
    // Too large for 32 bits but well under 2^53, so a double holds it exactly and a rounded or
    // cut-off figure in the text would show.
    m.bytes_passed = 1234567890123;
    m.rooms_made = 9;
    m.send_queue_high_water = 1 << 20;
    const support::PrometheusText t = support::parse_prometheus(metrics_text(m));
    // The checks below look series up in the parsed text, so a parse error stops the test here and
    // prints the whole text.
    ASSERT_EQ(t.error, "") << metrics_text(m);
    const std::pair<const char*, double> expected[] = {
        {"zorvane_relay_rooms{state=\"waiting\"}", 3},
        {"zorvane_relay_rooms{state=\"paired\"}", 2},
        {"zorvane_relay_connections{state=\"loose\"}", 7},
        {"zorvane_relay_connections{state=\"in_room\"}", 7},
        {"zorvane_relay_closes_total{code=\"4004\"}", 11},
        {"zorvane_relay_closes_total{code=\"4009\"}", 1},
        {"zorvane_relay_closes_total{code=\"4001\"}", 0},
        {"zorvane_relay_closes_total{code=\"4010\"}", 0},
        {"zorvane_relay_waiting_for_anyone", 1},
        {"zorvane_relay_refused_total{reason=\"origin\"}", 5},
        {"zorvane_relay_refused_total{reason=\"pool_full\"}", 0},
        {"zorvane_relay_passed_bytes_total", 1234567890123.0},
        {"zorvane_relay_rooms_made_total", 9},
        {"zorvane_relay_send_queue_high_water_bytes", 1 << 20},
    };
    for (const auto& [series, value] : expected) EXPECT_EQ(t.value(series), value) << series;
    // A missing family makes at() throw, which fails the test just as a wrong type would.
    EXPECT_EQ(t.types.at("zorvane_relay_closes_total"), "counter");
    EXPECT_EQ(t.types.at("zorvane_relay_rooms"), "gauge");
    EXPECT_EQ(t.types.at("zorvane_relay_waiting_for_anyone"), "gauge");
    // The checker itself turns away what a scraper would.
    for (const char* bad : {"zorvane_x 1\n", "# HELP a b\n# TYPE a gauge\na{x=y} 1\n", "# HELP a b\n# TYPE a gauge\na one\n",
                            "# HELP a b\n# TYPE a gauge\na 1"})
        EXPECT_NE(support::parse_prometheus(bad).error, "") << bad;
}

TEST(Bounds, TimesAreSetInSecondsAndRefusedOutOfRange) {
    ConnectionBounds b;
    std::string error;
    // Seconds go in and milliseconds are kept: 0.25 becomes 250, and 2 becomes 2000.
    EXPECT_TRUE(set_bound(b, "first-byte=0.25", error)) << error;
    EXPECT_TRUE(set_bound(b, "closing=2", error)) << error;
    EXPECT_EQ(b.first_byte, 250);
    EXPECT_EQ(b.closing, 2000);
    EXPECT_EQ(b.request, 10'000) << "the others as they were";
    // The number must be the whole value, so "5s" is refused and not read as 5. A known name
    // without "=" is reported as having an empty value, while an unknown name is answered with the
    // list of names and the setting quoted in full.
    const std::pair<const char*, const char*> faults[] = {
        {"closing=0", "--bound closing= takes seconds from 0.01 to 3600, not \"0\""},
        {"closing=5s", "--bound closing= takes seconds from 0.01 to 3600, not \"5s\""},
        {"closing", "--bound closing= takes seconds from 0.01 to 3600, not \"\""},
        {"forever=1", "--bound takes first-byte, request, response, handshake, silence or closing=SECONDS, not \"forever=1\""},
    };
    // The same error string serves every row, so each refusal must replace the text left by the
    // one before.
    for (const auto& [setting, message] : faults) {
        EXPECT_FALSE(set_bound(b, setting, error)) << setting;
        EXPECT_EQ(error, message);
    }
}

}  // namespace
