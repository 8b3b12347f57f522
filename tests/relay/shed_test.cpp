// Which connection the relay closes to make room when it is out of descriptors or of loose places.
#include <gtest/gtest.h>

#include "relay/shed.h"

namespace {

using namespace relay;

TEST(RelayShed, NothingToCloseWhenNoConnectionIsWaitingForItsHead) {
    EXPECT_EQ(connection_to_shed({}), std::nullopt);
}

TEST(RelayShed, TheOldestSilentConnectionGoesFirst) {
    const std::vector<AwaitingHead> awaiting{
        {1, 100, true},   // the oldest, but part-way through its head
        {2, 300, false},
        {3, 200, false},  // the oldest silent one
        {4, 400, false},
    };
    EXPECT_EQ(connection_to_shed(awaiting), 3u);
}

TEST(RelayShed, WithNoSilentOneTheOldestPartWayThroughItsHeadGoes) {
    const std::vector<AwaitingHead> awaiting{{7, 500, true}, {8, 200, true}, {9, 900, true}};
    EXPECT_EQ(connection_to_shed(awaiting), 8u);
}

TEST(RelayShed, ATieIsSettledTheSameWayWhateverTheOrder) {
    EXPECT_EQ(connection_to_shed({{5, 100, false}, {4, 100, false}}), 4u);
    EXPECT_EQ(connection_to_shed({{4, 100, false}, {5, 100, false}}), 4u);
}

}  // namespace
