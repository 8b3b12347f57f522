#include "host/quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

TEST(Quote, ShowsPlainTextAsItIsAndEverythingElseEscaped) {
    using namespace std::string_literals;
    const struct {
        std::string text, quoted;
    } cases[] = {
        {"soon", "\"soon\""},
        {"", "\"\""},
        {"a \"b\" c\\d", R"("a \"b\" c\\d")"},
        {"\x1b]0;owned\x07", R"("\x1b]0;owned\x07")"},     // a terminal's title, and its bell
        {"tab\there\r\n", R"("tab\there\r\n")"},
        {"\x7f\x00x"s, R"("\x7f\x00x")"},
        {"Zürich ☃", "\"Zürich ☃\""},                          // whole UTF-8 characters stay
        {"\xc2\x9b" "2J", R"("\xc2\x9b2J")"},                   // a C1 control in UTF-8 does not
        {"\xc3", R"("\xc3")"},                                  // a character cut short
        {"\xe0\x80\xaf", R"("\xe0\x80\xaf")"},                  // an overlong one
        {"\xed\xa0\x80", R"("\xed\xa0\x80")"},                  // a surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(quote(c.text), c.quoted) << c.quoted;
    EXPECT_EQ(escaped("\x1b[2Jzrvsetup"), R"(\x1b[2Jzrvsetup)");
}

TEST(Quote, CutsALongTextAndSaysHowLongItWas) {
    const std::string line(10 << 20, 'x');
    const std::string q = quote(line);
    EXPECT_EQ(q, "\"" + std::string(most_quoted, 'x') + "\"... (10485760 bytes)");
    EXPECT_EQ(escaped(line), std::string(most_quoted, 'x') + "... (10485760 bytes)");
    // A text of exactly the bound is whole; each escaped byte counts once.
    EXPECT_EQ(quote(std::string(most_quoted, 'y')), "\"" + std::string(most_quoted, 'y') + "\"");
    const std::string escapes(most_quoted, '\x1b');
    std::string shown;
    for (std::size_t i = 0; i < most_quoted; ++i) shown += "\\x1b";
    EXPECT_EQ(quote(escapes), "\"" + shown + "\"");
    EXPECT_EQ(quote(escapes + "z"), "\"" + shown + "\"... (" + std::to_string(most_quoted + 1) + " bytes)");
}

}  // namespace
}  // namespace host
