/*
 * Checks the key script from text to events and the key names it is written in. The first part
 * parses single lines, whole scripts and files, comparing stamps, bytes and line numbers, or the
 * exact wording of a refusal. The second part holds the name table, its aliases, the guesses for
 * misspelt names and the README's list against each other. Scripts and key recordings rest on the
 * same names, so a name has to lead to a code and back to the same spelling.
 */
#include "host/keyscript.h"
#include "host/set_one_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <unistd.h>

namespace host {
namespace {

using Bytes = std::vector<uint8_t>;

struct GoodLine {
    const char* line;
    // A bare number is milliseconds and may have a fraction; # before it counts copies and @
    // counts steps, both in whole numbers.
    Stamp stamp;
    // A release is the press with 0x80 added: A gives 0x1E and 0x9E. An extended key has 0xE0 in
    // front, and only the byte after it changes: RCtrl's release is 0xE0 0x9D. Raw bytes follow
    // the same rule, so "up 0x0" gives 0x80.
    Bytes bytes;
};

class GoodLines : public testing::TestWithParam<GoodLine> {};

TEST_P(GoodLines, GiveTheirStampAndBytes) {
    const GoodLine& c = GetParam();
    std::vector<KeyEvent> events;
    std::string error;
    ASSERT_TRUE(parse_key_script(c.line, events, error)) << error;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].stamp, c.stamp);
    EXPECT_EQ(events[0].bytes, c.bytes);
    // Lines count from 1, as they do in the error messages.
    EXPECT_EQ(events[0].line, 1);
}

// The lines also pin what the parser overlooks: upper and lower case in names, blanks and tabs
// between words, a carriage return at the end, and a comment, which has to follow a blank.
INSTANTIATE_TEST_SUITE_P(
    Script, GoodLines,
    testing::Values(GoodLine{"1500 down A", {Stamp::ms, 1500}, {0x1E}},
                    GoodLine{"1500 up a", {Stamp::ms, 1500}, {0x9E}},
                    GoodLine{"1014.285714 down Space", {Stamp::ms, 1014.285714}, {0x39}},
                    GoodLine{"#120 down Up", {Stamp::copies, 120}, {0xE0, 0x48}},
                    GoodLine{"#120 up UP", {Stamp::copies, 120}, {0xE0, 0xC8}},
                    GoodLine{"0 down Kp8", {Stamp::ms, 0}, {0x48}},
                    GoodLine{"0 down Enter", {Stamp::ms, 0}, {0x1C}},
                    GoodLine{"0 down kpenter", {Stamp::ms, 0}, {0xE0, 0x1C}},
                    GoodLine{"0 up RCtrl", {Stamp::ms, 0}, {0xE0, 0x9D}},
                    GoodLine{"0 up LCtrl", {Stamp::ms, 0}, {0x9D}},
                    GoodLine{"0 down KpSlash", {Stamp::ms, 0}, {0xE0, 0x35}},
                    GoodLine{"0 down KpStar", {Stamp::ms, 0}, {0x37}},
                    GoodLine{"0 down KpMinus", {Stamp::ms, 0}, {0x4A}},
                    GoodLine{"0 down KpPlus", {Stamp::ms, 0}, {0x4E}},
                    GoodLine{"0 down F11", {Stamp::ms, 0}, {0x57}},
                    GoodLine{"0 up F12", {Stamp::ms, 0}, {0xD8}},
                    GoodLine{"0 down 0x9e", {Stamp::ms, 0}, {0x9E}},
                    GoodLine{"0 up 0x1E", {Stamp::ms, 0}, {0x9E}},
                    GoodLine{"0 down 0XE0", {Stamp::ms, 0}, {0xE0}},
                    GoodLine{"0 up 0x0", {Stamp::ms, 0}, {0x80}},
                    GoodLine{"  7\tdown\tF1   # the first function key", {Stamp::ms, 7}, {0x3B}},
                    GoodLine{"#3 down Backquote #a comment right after a blank", {Stamp::copies, 3}, {0x29}},
                    GoodLine{"5 down A\r", {Stamp::ms, 5}, {0x1E}},
                    GoodLine{"@5000 down A", {Stamp::steps, 5000}, {0x1E}},
                    GoodLine{"@0 up Esc", {Stamp::steps, 0}, {0x81}},
                    GoodLine{"0 down NumLock", {Stamp::ms, 0}, {0x45}},
                    GoodLine{"0 up scrolllock", {Stamp::ms, 0}, {0xC6}},
                    // other names for keys
                    GoodLine{"0 down Escape", {Stamp::ms, 0}, {0x01}},
                    GoodLine{"0 down RETURN", {Stamp::ms, 0}, {0x1C}},
                    GoodLine{"0 down ctrl", {Stamp::ms, 0}, {0x1D}},
                    GoodLine{"0 up Control", {Stamp::ms, 0}, {0x9D}},
                    GoodLine{"0 down Shift", {Stamp::ms, 0}, {0x2A}},
                    GoodLine{"0 down Alt", {Stamp::ms, 0}, {0x38}},
                    GoodLine{"0 down ArrowUp", {Stamp::ms, 0}, {0xE0, 0x48}},
                    GoodLine{"0 up arrowleft", {Stamp::ms, 0}, {0xE0, 0xCB}},
                    GoodLine{"0 down PgDn", {Stamp::ms, 0}, {0xE0, 0x51}},
                    GoodLine{"0 down Del", {Stamp::ms, 0}, {0xE0, 0x53}},
                    GoodLine{"0 down Spacebar", {Stamp::ms, 0}, {0x39}}));

struct BadScript {
    const char* text;
    // Only the beginning of the message, so a case may stop before details it does not care about.
    const char* error;
};

class BadScripts : public testing::TestWithParam<BadScript> {};

TEST_P(BadScripts, AreRefusedWithTheLineNumber) {
    std::vector<KeyEvent> events;
    std::string error;
    EXPECT_FALSE(parse_key_script(GetParam().text, events, error));
    EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
    EXPECT_TRUE(events.empty());
}

// Order is checked within each kind of stamp by itself. After #20 and 30, #19 is refused because
// of #20; the 30 between them is a time and plays no part.
INSTANTIATE_TEST_SUITE_P(
    Script, BadScripts,
    testing::Values(BadScript{"10 down A\n\n10 down Foo", "line 3: unknown key \"Foo\""},
                    BadScript{"x down A", "line 1: bad stamp \"x\""},
                    BadScript{"-5 down A", "line 1: bad stamp \"-5\""},
                    BadScript{"1.2.3 down A", "line 1: bad stamp"},
                    BadScript{"#12x down A", "line 1: bad stamp \"#12x\""},
                    BadScript{"# header\n10 press A", "line 2: expected down or up, not \"press\""},
                    BadScript{"10", "line 1: missing down or up"},
                    BadScript{"10 up", "line 1: missing key"},
                    BadScript{"10 down A B", "line 1: extra words"},
                    BadScript{"10 down A#x", "line 1: unknown key \"A#x\""},
                    BadScript{"10 down 0x", "line 1: unknown key"},
                    BadScript{"10 down 0x123", "line 1: unknown key"},
                    BadScript{"20 down A\n#5 down B\n10 up A", "line 3: out of order"},
                    BadScript{"#20 down A\n30 down B\n#19 up A", "line 3: out of order"},
                    BadScript{"@20 down A\n#30 down B\n10 down C\n@19 up A",
                              "line 4: out of order: @19 comes after @20"},
                    BadScript{"@ down A", "line 1: bad stamp \"@\""},
                    BadScript{"@-1 down A", "line 1: bad stamp \"@-1\""},
                    BadScript{"@1.5 down A", "line 1: bad stamp \"@1.5\""},
                    BadScript{"@#1 down A", "line 1: bad stamp \"@#1\""},
                    // a slip in a name is answered with the name meant
                    BadScript{"10 down Escpe", "line 1: unknown key \"Escpe\" (did you mean Esc?)"},
                    BadScript{"10 down lshfit", "line 1: unknown key \"lshfit\" (did you mean LShift?)"},
                    BadScript{"10 down ArowUp", "line 1: unknown key \"ArowUp\" (did you mean Up?)"},
                    BadScript{"10 down 0x123",
                              "line 1: unknown key \"0x123\" (a raw byte is 0x and one or two hex digits)"},
                    // what the script holds is quoted escaped, never as it is
                    BadScript{"10 down \x1b]0;owned\x07", "line 1: unknown key \"\\x1b]0;owned\\x07\""},
                    BadScript{"\x1b[2J down A", "line 1: bad stamp \"\\x1b[2J\""},
                    BadScript{"10 d\xc2\x9bwn A", "line 1: expected down or up, not \"d\\xc2\\x9bwn\""}));

TEST(Script, ALongWordIsQuotedCut) {
    std::vector<KeyEvent> events;
    std::string error;
    // 3 << 20 is 3,145,728, the length the message names. The quote stops after 60 characters, so
    // one huge word cannot flood the output, and it still tells how much there was.
    EXPECT_FALSE(parse_key_script("10 down " + std::string(3 << 20, 'k') + "\n", events, error));
    EXPECT_EQ(error, "line 1: unknown key \"" + std::string(60, 'k') + "\"... (3145728 bytes)");
}

TEST(Script, ALargerOneThanTheBoundIsRefusedWhole) {
    // A round adds 18 bytes and starts at least 20 below the bound, so the text ends at least 2
    // bytes short of it and must be accepted. Equal stamps are in order, so #1 can be repeated
    // throughout.
    std::string text;
    while (text.size() <= most_key_script_bytes - 20) text += "#1 down A\n#1 up A\n";
    std::vector<KeyEvent> events;
    std::string error;
    EXPECT_TRUE(parse_key_script(text, events, error)) << error;
    // Blank lines bring the text to exactly one byte over the bound. They make no events and break
    // no rule, so the size alone can be the reason for the refusal.
    text.append(most_key_script_bytes + 1 - text.size(), '\n');
    EXPECT_FALSE(parse_key_script(text, events, error));
    EXPECT_EQ(error, "larger than 4 MiB, the most a key script may hold");
    // events still held the result of the successful parse above, so this shows that a refusal
    // empties the list too.
    EXPECT_TRUE(events.empty());
}

TEST(Script, SkipsCommentsAndBlankLinesAndLetsTheTwoKindsOfStampInterleave) {
    const std::string text =
        "# keys for a short run\n"
        "#note: not a stamp\n"
        "\n"
        "   \t\n"
        "100 down A\n"
        "#5 down B   # the fifth copy\n"
        "100 up A\n"
        "#5 up B\n"
        "40.5 down C\n";
    std::vector<KeyEvent> events;
    std::string error;
    EXPECT_FALSE(parse_key_script(text, events, error));  // 40.5 comes after 100
    // Comments and blank lines count as lines, which is why the ninth line is named although it
    // would give only the fifth event.
    EXPECT_EQ(error.rfind("line 9:", 0), 0u) << error;
    // Cutting off the last line leaves the stamps 100, #5, 100, #5. Times and copies may alternate
    // freely, and an equal stamp is not a step back.
    ASSERT_TRUE(parse_key_script(text.substr(0, text.rfind("40.5")), events, error)) << error;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].line, 5);
    // "#5" at the start of a line is a stamp, while "#note:" above was a comment: a digit right
    // after the # makes the difference.
    EXPECT_EQ(events[1].stamp, (Stamp{Stamp::copies, 5}));
    EXPECT_EQ(events[1].bytes, Bytes{0x30});
    EXPECT_EQ(events[3].line, 8);
}

TEST(KeyNames, EveryNameGivesItsCodeAndIsItsOwnCanonicalSpelling) {
    // Written out by hand rather than taken from the key table, so a name lost from the table
    // fails here.
    std::vector<std::string> names = {
        "Space", "Enter", "Esc", "Tab", "Backspace", "LShift", "RShift", "LCtrl", "RCtrl", "LAlt",
        "RAlt", "Up", "Down", "Left", "Right", "Insert", "Delete", "Home", "End", "PageUp",
        "PageDown", "KpEnter", "KpPlus", "KpMinus", "KpStar", "KpSlash", "KpDot", "Minus", "Equals",
        "LBracket", "RBracket", "Semicolon", "Quote", "Backquote", "Backslash", "Comma", "Period",
        "Slash", "CapsLock", "NumLock", "ScrollLock"};
    for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) names.emplace_back(1, c);
    for (int i = 1; i <= 12; ++i) names.push_back("F" + std::to_string(i));
    for (int i = 0; i <= 9; ++i) names.push_back("Kp" + std::to_string(i));
    std::set<std::pair<uint8_t, bool>> seen;
    for (const std::string& name : names) {
        uint8_t code = 0;
        bool extended = false;
        ASSERT_TRUE(key_by_name(name, code, extended)) << name;
        // The top bit marks a release, so a key's own code must leave it free.
        EXPECT_LT(code, 0x80) << name;
        EXPECT_EQ(key_name(code, extended), name);
        // Code and prefix together identify a key: Up and Kp8 are both 0x48 and differ only in the
        // prefix.
        EXPECT_TRUE(seen.insert({code, extended}).second) << name << " shares its code";
    }
    uint8_t code = 0;
    bool extended = false;
    ASSERT_TRUE(key_by_name("pagedown", code, extended));
    EXPECT_EQ(code, 0x51);
    EXPECT_TRUE(extended);
    EXPECT_FALSE(key_by_name("SysRq", code, extended));
    // A code without a name gives an empty string. The prefix counts here too: 0x1E is A, but
    // extended 0x1E is no key in the table.
    EXPECT_EQ(key_name(0x54, false), "");
    EXPECT_EQ(key_name(0x1E, true), "");
}

TEST(KeyNames, AnAliasGivesItsKeyWhoseOwnNameIsWhatRecordingsWrite) {
    for (const KeyAlias& a : key_aliases) {
        uint8_t code = 0, code_of_name = 0;
        bool extended = false, extended_of_name = false;
        ASSERT_TRUE(key_by_name(a.alias, code, extended)) << a.alias;
        ASSERT_TRUE(key_by_name(a.name, code_of_name, extended_of_name)) << a.name;
        EXPECT_EQ(code, code_of_name) << a.alias;
        EXPECT_EQ(extended, extended_of_name) << a.alias;
        // The way back must give the main name and not the alias, so a.name has to be spelt just
        // as the key table spells it.
        EXPECT_EQ(key_name(code, extended), a.name);
    }
}

TEST(KeyNames, AnUnknownNameIsAnsweredWithTheNearestNameOnlyWhenItIsASlip) {
    // Aliases are compared as well, but the answer is the key's main name: "esacpe" is close to
    // Escape and gives Esc, and "Contrl" is close to Control and gives LCtrl. Names too far from
    // any key give an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"Escpe", "Esc"},    {"esacpe", "Esc"},      {"Spcae", "Space"},    {"Kp_8", "Kp8"},
        {"NumLok", "NumLock"}, {"LeftShift", "LShift"}, {"Contrl", "LCtrl"}, {"BB", "B"},
        {"Foo", ""},         {"Windows", ""},        {"A#x", ""},           {"", ""},
    };
    for (const auto& [name, closest] : cases) EXPECT_EQ(closest_key_name(name), closest) << name;
}

// The README lists every key name and alias: its list is checked against the key table, both ways.
TEST(KeyNames, TheReadmeListsEveryNameAndAliasAndNoOther) {
    // The path starts from the source folder set at build time, so the test works from any working
    // directory.
    std::ifstream file(std::string(ZRV_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(file) << "README.md";
    std::vector<std::string> section;
    bool inside = false;
    for (std::string line; std::getline(file, line);) {
        // A heading of any level opens or closes the section, so it ends at the next line that
        // starts with #.
        if (line.rfind("#", 0) == 0) inside = line == "### Key names";
        else if (inside) section.push_back(line);
    }
    ASSERT_FALSE(section.empty()) << "README.md has no section \"### Key names\"";
    // Two tables: "| keys | names |", every name in backticks; "| name | also |", a name and its aliases.
    std::multiset<std::string> names;
    // Pairs of alias and main name, in that order. The names above are a multiset so that one
    // listed twice is kept twice and can be noticed.
    std::set<std::pair<std::string, std::string>> aliases;
    std::string header;
    for (const std::string& line : section) {
        if (line.rfind("|", 0) != 0) {
            // Text or a blank line ends a table, so the next row that starts with | is taken as a
            // new header.
            header.clear();
            continue;
        }
        if (header.empty()) {
            header = line;
            continue;
        }
        // The row of dashes under a header has no backticks, so it gives an empty list and adds
        // nothing.
        std::vector<std::string> quoted;
        for (std::size_t at = line.find('`'); at != std::string::npos; at = line.find('`', at)) {
            const std::size_t end = line.find('`', at + 1);
            quoted.push_back(line.substr(at + 1, end - at - 1));
            // Goes past the closing backtick, which would otherwise be found again as the opening
            // one of the next name.
            at = end + 1;
        }
        if (header == "| keys | names |") names.insert(quoted.begin(), quoted.end());
        // The first name in a row is the main one and the rest are its aliases: a row with Esc and
        // then Escape gives the pair Escape, Esc.
        if (header == "| name | also |")
            for (std::size_t i = 1; i < quoted.size(); ++i) aliases.insert({quoted[i], quoted[0]});
    }
    for (const NamedKey& k : set_one_keys) {
        const auto listed = names.find(std::string(k.name));
        if (listed == names.end()) {
            ADD_FAILURE() << "the README does not list " << k.name;
        } else {
            // Erasing by iterator takes away one copy only. Erasing by value would remove a
            // duplicate as well, and the loop below could no longer report it.
            names.erase(listed);
        }
    }
    for (const std::string& name : names) ADD_FAILURE() << "the README lists " << name << " twice, or no such key";
    for (const KeyAlias& a : key_aliases)
        if (!aliases.erase({std::string(a.alias), std::string(a.name)}))
            ADD_FAILURE() << "the README does not give " << a.alias << " as another name for " << a.name;
    // Matched pairs were erased above, so what is left stands in the README alone.
    for (const auto& [alias, name] : aliases)
        ADD_FAILURE() << "the README gives " << alias << " for " << name << ", which the table does not";
}

TEST(LoadScript, SaysWhichFileAndWhichLine) {
    const auto dir = std::filesystem::temp_directory_path() / ("zrv-keyscript-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string good = (dir / "good.txt").string(), bad = (dir / "bad.txt").string();
    std::ofstream(good) << "# two keys\n10 down A\n20 up A\n";
    std::ofstream(bad) << "10 down A\n20 up Foo\n";
    std::vector<KeyEvent> events;
    std::string error;
    EXPECT_TRUE(load_key_script(good, events, error)) << error;
    // The comment line gives no event, so three lines make two.
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FALSE(load_key_script(bad, events, error));
    // Loading puts the file's path in front of the parser's own message, which already begins with
    // the line number.
    EXPECT_EQ(error, "key script \"" + bad + "\", line 2: unknown key \"Foo\"");
    const std::string missing = (dir / "missing.txt").string();
    EXPECT_FALSE(load_key_script(missing, events, error));
    EXPECT_EQ(error, "cannot read key script \"" + missing + "\": No such file or directory");
    // A folder exists but cannot be read as a script, so it must fail too; only the beginning of
    // that message is compared.
    EXPECT_FALSE(load_key_script(dir.string(), events, error));
    EXPECT_EQ(error.rfind("cannot read key script", 0), 0u) << error;
    // A file without an end is read only as far as the bound.
    EXPECT_FALSE(load_key_script("/dev/zero", events, error));
    EXPECT_EQ(error, "key script \"/dev/zero\" is larger than 4 MiB, the most a key script may hold");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace host
