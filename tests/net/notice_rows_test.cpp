#include "net/notice_rows.h"

#include <gtest/gtest.h>

namespace net {
namespace {

using Rows = std::vector<std::string>;

// A link as long as a relay's name may make it: longer than two rows of the screen.
const std::string long_link = "http://" + std::string(180, 'r') + ".example:8000/?room=abcdefghijkm";

// One whose 78th character, the last of a row, is a hyphen.
const std::string shard_link = "http://[0000:0000:0000:0000:0000:ffff:7f00:0001]:43553/?room=abcdefghijklmnop-6ur3re6a8hgb";

TEST(NoticeRows, LinesAreBrokenBetweenWordsAndALinkKeepsEveryCharacter) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
        Rows rows;
    } cases[] = {
        {"short lines two columns in, blank ones kept",
         {"zorvane waits.", "", "The link to share:"},
         {"  zorvane waits.", "", "  The link to share:"}},
        {"a line that fills the row exactly", {std::string(78, 'x')}, {"  " + std::string(78, 'x')}},
        {"a longer one breaks at the last space that fits",
         {"zorvane: the other machine sent something this one cannot read: a message of kind 90 where a round was due"},
         {"  zorvane: the other machine sent something this one cannot read: a message of",
          "  kind 90 where a round was due"}},
        {"two spaces inside a row stay", {"There, start:  zorvane --join THIS-MACHINE:4000"},
         {"  There, start:  zorvane --join THIS-MACHINE:4000"}},
        {"a link longer than a row begins one of its own and goes on below",
         {"The link to share: " + long_link},
         {"  The link to share:", "  " + long_link.substr(0, 78), "  " + long_link.substr(78, 78),
          "  " + long_link.substr(156)}},
        {"a row of a link does not end in the link's own hyphen, which would read as a break",
         {shard_link},
         {"  " + shard_link.substr(0, 77), "  " + shard_link.substr(77)}},
    };
    for (const auto& c : cases) EXPECT_EQ(notice_rows(c.lines, 80), c.rows) << c.what;
}

// However it is broken, the rows read the line again: no word is cut and nothing is lost.
TEST(NoticeRows, TheRowsReadTheWholeLine) {
    const std::string line = "The link to share, also on standard error: " + long_link + " (for a friend)";
    std::string read;
    for (const std::string& row : notice_rows({line}, 80)) {
        ASSERT_LE(row.size(), 80u) << row;
        ASSERT_EQ(row.substr(0, 2), "  ") << row;
        read += row.substr(2);
    }
    EXPECT_NE(read.find(long_link), std::string::npos) << read;
    std::string without_spaces = line;
    std::erase(without_spaces, ' ');
    std::erase(read, ' ');
    EXPECT_EQ(read, without_spaces);
}

}  // namespace
}  // namespace net
