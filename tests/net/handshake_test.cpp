/*
 * Tests the opening exchange between two machines. agree compares two Hello values from either
 * side; then welcome sends a Setup and the host's files as messages, and a Welcome on the joining
 * side collects them through take. Each take returns more, done or failed, and the order of
 * messages is part of what it checks.
 */
#include "net/handshake.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(Handshake, MachinesAgreeOnlyOnTheSameProgramVersionAndProtocolInTwoParts) {
    const Hello host = hello_of(Role::listen, "zorvane");
    const Hello joiner = hello_of(Role::join, "zorvane");
    std::string error;
    EXPECT_TRUE(agree(host, joiner, error)) << error;
    EXPECT_TRUE(agree(joiner, host, error)) << error;
    // Each row differs from joiner in one field, so it isolates one check of agree; line is a
    // fragment that error must contain.
    const struct {
        Hello theirs;
        const char* line;
    } cases[] = {
        {Hello{protocol_version, Role::join, "zrvintro", joiner.version}, "the other machine runs zrvintro"},
        {Hello{protocol_version, Role::join, "zorvane", "other"}, "the other machine runs zorvane other, this one zorvane"},
        {Hello{protocol_version + 1, Role::join, "zorvane", joiner.version}, "speaks version 2 of the lockstep, this one 1"},
        {Hello{protocol_version, Role::listen, "zorvane", joiner.version}, "waits for a machine to join it too"},
    };
    for (const auto& c : cases) {
        // Cleared so that the line of the case before cannot satisfy the find below.
        error.clear();
        EXPECT_FALSE(agree(host, c.theirs, error)) << c.line;
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
    }
}

// Three shapes of file: a few bytes, enough bytes to need several chunks, and one that is not
// present.
std::vector<SharedFile> some_files() {
    return {{"zorvane.kbd", true, {1, 2, 3}}, {"title.raw", true, std::vector<uint8_t>(40000, 7)}, {"cube.raw", false, {}}};
}

// A FileHead carries an index and no name, so a Welcome is given the names beforehand, in the
// order of the indexes.
std::vector<std::string> names_of(const std::vector<SharedFile>& files) {
    std::vector<std::string> names;
    for (const SharedFile& f : files) names.push_back(f.name);
    return names;
}

TEST(Handshake, TheJoinerTakesTheHostsSetupAndFilesAsSent) {
    Welcome w(names_of(some_files()));
    std::string error;
    Welcome::State state = Welcome::State::more;
    int messages = 0;
    welcome(net::Setup{35, 8}, some_files(), [&](const Message& m) {
        // state still holds the result of the previous take, so this fails if done came while
        // messages were left.
        EXPECT_EQ(state, Welcome::State::more) << "done before the last message";
        state = w.take(m, error);
        ++messages;
        return state != Welcome::State::failed;
    });
    EXPECT_EQ(state, Welcome::State::done) << error;
    // The 3 bytes of zorvane.kbd make one chunk and the 40000 of title.raw three; cube.raw is not
    // present and adds only its head, which gives 8.
    EXPECT_EQ(messages, 1 + 3 + 1 + 3) << "the setup, three heads, the keys in a chunk and the title in three";
    EXPECT_EQ(w.setup(), (net::Setup{35, 8}));
    ASSERT_EQ(w.files().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(w.files()[i].name, some_files()[i].name);
        EXPECT_EQ(w.files()[i].present, some_files()[i].present);
        EXPECT_EQ(w.files()[i].bytes, some_files()[i].bytes);
    }
}

TEST(Handshake, AWelcomeOutOfOrderOrLargerThanItSaidIsRefused) {
    const std::vector<std::vector<Message>> cases = {
        {FileHead{0, false, 0}},                                                   // a file before the setup
        {net::Setup{70, 3}, net::Setup{70, 3}},                                              // the setup twice
        {net::Setup{70, 3}, FileHead{1, false, 0}},                                     // a file skipped
        {net::Setup{70, 3}, Chunk{{1}}},                                                // bytes of no file
        {net::Setup{70, 3}, FileHead{0, true, 2}, Chunk{{1, 2, 3}}},                    // more bytes than said
        {net::Setup{70, 3}, FileHead{0, true, 2}, FileHead{1, false, 0}},               // a file before the last is whole
        {net::Setup{70, 3}, Round{1, false, Check{}, {}}},                              // a round before the end
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Welcome w(names_of(some_files()));
        std::string error;
        Welcome::State state = Welcome::State::more;
        // Only the last result is kept, because in each case the last message is the one out of
        // place.
        for (const Message& m : cases[i]) state = w.take(m, error);
        EXPECT_EQ(state, Welcome::State::failed) << "case " << i;
    }
}

}  // namespace
}  // namespace net
